// Speed of the entry page's work on a database with years of stored forms: saving, the print
// buffer row and the form on paper.
//   quorvi-bench [stored forms, default 100000]
// Each figure is the median of many runs, printed beside an anchor measured in the same run on
// the same database: one keyed select of a stored form by its row key through the data module's
// query. Machines differ and are noisy; the ratio to the anchor travels between them better than
// the absolute time, which is printed too.

#include "DataMod.h"
#include "EntryPage.h"
#include "Report.h"
#include "ReportOutput.h"
#include "generate.h"
#include "programfolder.h"
#include "shell.h"
#include "timing.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kPayers = 3000;
constexpr double kSaveTargetMs = 20;

struct Figure
{
    const char* name;
    double medianMs;
};

// A stored number spread over the whole table, the same in every run of the benchmark.
int storedNumber(int run, int forms) { return int((qint64(run) * 7919) % forms) + 1; }

// The form of a payer on file with one item line, as an operator fills it in.
void fillForm(EntryForm& form, int number)
{
    form.Edit13.setText(QString::number(number));
    form.ComboBox1.setText(QStringLiteral("测试单位%1").arg(number % kPayers + 1));
    form.Edit25.setText(QStringLiteral("工本费"));
    form.ComboBox6.setText(QStringLiteral("件"));
    form.Edit29.setText(QString::number(number % 9 + 1));
    form.Edit33.setText(QStringLiteral("12.5"));
}

Figure anchor()
{
    Query& qcx = DemoDM->qcx;
    int run = 0;
    const double ms = medianMs(
        400, [&](int r) { run = r; },
        [&] {
            qcx.setSql(QStringLiteral("select * from wy_djb where iid= :iid "));
            qcx.setParam(QStringLiteral("iid"), run + 1);
            qcx.open();
            qcx.close();
        });
    return {"anchor: keyed select of one stored form", ms};
}

// 保存 of a form whose number is stored: count, delete and insert, payer check, new document and
// payer list.
Figure save(EntryPage& page, int forms)
{
    const double ms = medianMs(
        60, [&](int run) { fillForm(page.form, storedNumber(run, forms)); }, [&] { page.BitBtn3Click(); });
    return {"save replacing a stored form", ms};
}

// "print": the print buffer emptied and the form's row written.
Figure printRow(EntryPage& page, int forms)
{
    const double ms = medianMs(
        60, [&](int run) { fillForm(page.form, storedNumber(run, forms)); }, [&] { page.BitBtn10Click(); });
    return {"print buffer row", ms};
}

// The form on paper: the template loaded, the page prepared from the print buffer's row and painted
// into an image at screen resolution, as the preview does.
Figure reportPage(EntryPage& page, int forms)
{
    fillForm(page.form, storedNumber(0, forms));
    page.BitBtn10Click();
    Report& report = page.rmkdst();
    const double ms = medianMs(
        60, [](int) { DemoDM->qkdst.close(); },
        [&] {
            report.LoadFromFile(TemplatePath());
            report.PrepareReport();
            const ReportPage& first = report.pages().first();
            QImage image(qRound(first.size().width() * 96 / 254.0), qRound(first.size().height() * 96 / 254.0),
                         QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            paintPage(painter, first, image.rect(), PaintTarget::Screen);
        });
    return {"prepare and paint one report page", ms};
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int forms = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 100000;

    ProgramFolder folder; // a temporary program folder, its settings and the data module
    QElapsedTimer filling;
    filling.start();
    AddStoredForms(DemoDM->democnn, forms, kPayers);
    std::printf("%d stored forms and %d payer units made in %.1f s\n", forms, kPayers, filling.nsecsElapsed() / 1e9);

    shell::Script boxes; // message boxes are recorded, never shown
    EntryPage page(nullptr);
    page.ccbb1->setChecked(false);
    page.StartUp();

    const Figure base = anchor();
    const QList<Figure> figures{save(page, forms), printRow(page, forms), reportPage(page, forms)};

    std::printf("%-42s %10.3f ms\n", base.name, base.medianMs);
    for (const Figure& figure : figures)
        std::printf("%-42s %10.3f ms  %8.1f x anchor\n", figure.name, figure.medianMs, figure.medianMs / base.medianMs);
    const double saveMs = figures.first().medianMs;
    std::printf("target: a save under %.0f ms median at 100000 stored forms: %s\n", kSaveTargetMs,
                saveMs < kSaveTargetMs ? "met" : "missed");
    if (!boxes.boxes().isEmpty()) {
        std::fprintf(stderr, "unexpected box: %s\n", qPrintable(boxes.boxes().first().text));
        return 1;
    }
    return 0;
}
