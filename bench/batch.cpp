// Speed and memory of 批量生成PDF over a list of stored forms:
//   quorvi-bench-batch [listed forms ..., default 100 1000]
// Each size runs in a process of its own (this program started again with --child), so that its
// peak memory is its own. The batch runs whole, from the list to the PDF file, with the waits of
// the export recorded instead of made: their sum is given apart. The anchor, measured in the same
// process, is the core of one form's page: the template loaded, the page prepared from the print
// buffer and written as a JPEG image (median of a few runs). Machines differ; the ratio to the
// anchor travels between them better than the time.
// Columns: the batch's time and its time per form (also as a multiple of the anchor); "PDF s" the
// PDF file of the batch's pages written once more on its own, the part of the batch that the last
// step takes; "pauses s" the waits asked for; "peak MiB" the process's peak; "batch +MiB" how far
// the batch raised that peak; "held +MiB" what the process holds after the batch beyond before it.

#include "BatchOutput.h"
#include "DataMod.h"
#include "EntryPage.h"
#include "PdfExport.h"
#include "generate.h"
#include "programfolder.h"
#include "shell.h"
#include "timing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <numeric>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kPayers = 300;
constexpr double kFlatTarget = 1.10; // peak memory at the largest list within 10% of the smallest's

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The memory the process holds now.
long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Run
{
    int forms = 0;
    double batchMs = 0;  // the whole batch, the waits not made
    double pausesMs = 0; // the waits it asked for
    double pdfMs = 0;    // writing the PDF file of the pages alone
    double anchorMs = 0;
    long startKiB = 0; // peak before the batch
    long peakKiB = 0;  // peak after it
    long residentBeforeKiB = 0;
    long residentAfterKiB = 0; // held at the end of the batch
};

int child(int forms)
{
    ProgramFolder folder;
    AddStoredForms(DemoDM->democnn, forms, kPayers);
    shell::Script script; // boxes recorded, waits counted and not made, no folder opened
    EntryPage entry(nullptr);
    entry.StartUp();

    Run run;
    run.forms = forms;
    entry.form.Edit13.setText(QStringLiteral("1"));
    entry.form.ComboBox1.setText(QStringLiteral("长沙市财政局"));
    entry.BitBtn10Click();
    QDir().mkdir(ExportOneFolder());
    run.anchorMs = medianMs(9, [](int) {}, [&] { ExportBufferToJpeg(entry.rmkdst(), QStringLiteral("anchor")); });
    script.clear();

    Query& qwycx = DemoDM->qwycx;
    qwycx.setSql(QStringLiteral("select * from wy_djb order by iid "));
    qwycx.open();
    run.startKiB = peakKiB();
    run.residentBeforeKiB = residentKiB();
    QElapsedTimer timer;
    timer.start();
    BatchPdf(entry, {[](int, int, const QString&) {}, [] {}});
    run.batchMs = timer.nsecsElapsed() / 1e6;
    run.peakKiB = peakKiB();
    run.residentAfterKiB = residentKiB();
    run.pausesMs = std::accumulate(script.waits().begin(), script.waits().end(), 0.0);
    if (!script.boxes().isEmpty()) {
        std::fprintf(stderr, "unexpected box: %s\n", qPrintable(script.boxes().first().text));
        return 1;
    }
    run.pdfMs = medianMs(1, [](int) {}, [&] { entry.ImageEnMView4.saveAsPdf(folder.file(QStringLiteral("again.pdf"))); });
    std::printf("%d %f %f %f %f %ld %ld %ld %ld\n", run.forms, run.batchMs, run.pausesMs, run.pdfMs, run.anchorMs,
                run.startKiB, run.peakKiB, run.residentBeforeKiB, run.residentAfterKiB);
    return 0;
}

Run measure(const QString& program, int forms)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {QStringLiteral("--child"), QString::number(forms)});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("the run of %d forms failed", forms);
    const QList<QByteArray> figures = process.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 9)
        qFatal("the run of %d forms gave no figures", forms);
    return {figures[0].toInt(),  figures[1].toDouble(), figures[2].toDouble(), figures[3].toDouble(), figures[4].toDouble(),
            figures[5].toLong(), figures[6].toLong(),   figures[7].toLong(),   figures[8].toLong()};
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 2 && arguments.first() == QLatin1String("--child"))
        return child(arguments.last().toInt());

    QList<int> sizes;
    for (const QString& argument : arguments)
        sizes << std::max(1, argument.toInt());
    if (sizes.isEmpty())
        sizes = {100, 1000};

    std::printf("批量生成PDF of stored forms, the whole batch from the list to the PDF file; the export's waits not made\n");
    std::printf("%7s %9s %9s %9s %9s %9s %10s %9s %10s %10s\n", "forms", "batch s", "ms/form", "x anchor", "PDF s",
                "pauses s", "anchor ms", "peak MiB", "batch +MiB", "held +MiB");
    QList<Run> runs;
    for (int forms : sizes) {
        const Run run = measure(app.applicationFilePath(), forms);
        runs << run;
        const double perForm = run.batchMs / run.forms;
        std::printf("%7d %9.2f %9.2f %9.2f %9.2f %9.2f %10.2f %9.1f %10.1f %10.1f\n", run.forms, run.batchMs / 1000,
                    perForm, perForm / run.anchorMs, run.pdfMs / 1000, run.pausesMs / 1000, run.anchorMs,
                    run.peakKiB / 1024.0, (run.peakKiB - run.startKiB) / 1024.0,
                    (run.residentAfterKiB - run.residentBeforeKiB) / 1024.0);
    }
    const double growth = double(runs.last().peakKiB) / runs.first().peakKiB;
    std::printf("peak memory, %d forms / %d forms: %.3f (target <= %.2f: %s)\n", runs.last().forms, runs.first().forms,
                growth, kFlatTarget, growth <= kFlatTarget ? "met" : "missed");
    return 0;
}
