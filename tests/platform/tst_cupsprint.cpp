#include "reportfixture.h"

#include "KeptPageSetup.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <pwd.h>
#include <unistd.h>

namespace {

// The print queue that scripts/test-setup.sh adds: CUPS with the cups-pdf backend, which writes each
// job as a PDF file into the folder its configuration names.
const QString kQueue = QStringLiteral("QuorviPDF");
const QString kCupsPdfConfig = QStringLiteral("/etc/cups/cups-pdf.conf");

// Another destination than the queue, for a run where it is the user's default printer: an instance
// of the queue, which CUPS names apart from it as it names another queue.
const QString kAnotherDestination = kQueue + QStringLiteral("/elsewhere");
// Names the default printer that a run of these tests was started with.
const char* const kDefaultOfTheRun = "QUORVI_TEST_DEFAULT_PRINTER";

// The folder where cups-pdf puts the jobs of the user running this test: the "Out" setting of its
// configuration, with ${HOME} and ${USER} standing for that user's home folder and name.
QString cupsPdfFolder()
{
    QString folder = QStringLiteral("/var/spool/cups-pdf/${USER}"); // cups-pdf's own default
    QFile config(kCupsPdfConfig);
    if (config.open(QIODevice::ReadOnly)) {
        static const QRegularExpression out(QStringLiteral("^\\s*Out\\s+(\\S.*?)\\s*$"), QRegularExpression::MultilineOption);
        for (const QRegularExpressionMatch& match : out.globalMatch(QString::fromUtf8(config.readAll())))
            folder = match.captured(1);
    }
    const passwd* user = getpwuid(getuid());
    return folder.replace(QStringLiteral("${HOME}"), QString::fromLocal8Bit(user->pw_dir))
        .replace(QStringLiteral("${USER}"), QString::fromLocal8Bit(user->pw_name));
}

// The finished PDF file of the job whose title holds the name; empty when none came in time.
QString waitForJobFile(const QString& folder, const QString& name, QDeadlineTimer deadline)
{
    do {
        for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*%1*.pdf").arg(name)}, QDir::Files))
            if (pdfIsSound(file.filePath()))
                return file.filePath();
        QTest::qWait(250);
    } while (!deadline.hasExpired());
    return {};
}

// The text that OCR reads on the first page of a PDF file, rendered at 300 dpi, without the blanks
// that it puts between Chinese characters. A lying form comes on upright paper turned a quarter to
// the left, as printers print lying pages; it is turned back first.
QString readByOcr(const QString& file, const QTemporaryDir& work)
{
    QImage page = renderPdfPage(file, 1, 300);
    if (page.height() > page.width())
        page = page.transformed(QTransform().rotate(90));
    const QString image = work.filePath(QStringLiteral("page.png"));
    if (!page.save(image))
        return {};
    const ToolRun ocr = runTool(QStringLiteral("tesseract"),
                                {image, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("chi_sim")});
    return QString::fromUtf8(ocr.output).remove(QRegularExpression(QStringLiteral("\\s")));
}

// True when the page shows the form from the corner (pixels), give or take a pixel: the queue
// centres a page on its own paper of whole points.
bool showsFormAbout(const QImage& page, QPoint corner, const QImage& form)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (showTheSame(page.copy(QRect(corner + QPoint(dx, dy), form.size()).intersected(page.rect())), form))
                return true;
    return false;
}

// The first page rendered at the resolution; a lying paper that the queue fed upright is turned
// back to lie.
QImage renderedAsItLies(const QString& file, int dpi, bool lying)
{
    const QImage page = renderPdfPage(file, 1, dpi);
    return lying && page.height() > page.width() ? page.transformed(QTransform().rotate(90)) : page;
}

}

// A form printed through the real print path onto a CUPS queue comes out as the queue's own PDF
// file showing the form. cups-pdf turns text into glyph drawings that carry no text, so the page
// is read back by OCR.
class TestCupsPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!runTool(QStringLiteral("lpstat"), {QStringLiteral("-r")}).output.contains("scheduler is running"))
            QSKIP("No CUPS scheduler runs on this machine (lpstat -r); scripts/test-setup.sh starts one.");
        if (runTool(QStringLiteral("lpstat"), {QStringLiteral("-p"), kQueue}).exitCode != 0)
            QSKIP("The CUPS queue QuorviPDF is missing (lpstat -p); scripts/test-setup.sh adds it.");
        if (qEnvironmentVariableIsSet(kDefaultOfTheRun))
            QCOMPARE(QPrinterInfo::defaultPrinterName(), qEnvironmentVariable(kDefaultOfTheRun));
    }

    void printsTheFormOnTheQueue()
    {
        const QString payer = QStringLiteral("洞庭湖区畜牧兽医局");
        ReportFixture fixture({payer});
        // The job's title names the file that cups-pdf writes, so the test finds its own job.
        const QString job = QStringLiteral("quorvi_test_%1").arg(QDateTime::currentMSecsSinceEpoch());
        int asked = 0;
        PrintDialogScope scope([&](QPrinter& printer, QPageLayout&, QWidget*) {
            ++asked;
            printer.setPrinterName(kQueue);
            printer.setDocName(job);
            return true;
        });

        fixture.report.PrintWithDialog(nullptr);
        QCOMPARE(asked, 1);

        const QString folder = cupsPdfFolder();
        const QString file = waitForJobFile(folder, job, QDeadlineTimer(60000));
        QVERIFY2(!file.isEmpty(), qPrintable(QStringLiteral("no PDF file of the job %1 in %2 within a minute").arg(job, folder)));
        const auto removeAtEnd = qScopeGuard([file] { QFile::remove(file); });

        // The form's paper, 210 x 140 mm, fed either way.
        const PdfInfo info = pdfInfo(file);
        QCOMPARE(info.pages, 1);
        const QSizeF paper(qMax(info.pageSize.width(), info.pageSize.height()), qMin(info.pageSize.width(), info.pageSize.height()));
        QVERIFY2(qAbs(paper.width() - 595.28) < 1 && qAbs(paper.height() - 396.85) < 1,
                 qPrintable(QStringLiteral("%1 x %2 pt").arg(info.pageSize.width()).arg(info.pageSize.height())));
        QTemporaryDir work;
        const QString text = readByOcr(file, work);
        QVERIFY2(text.contains(payer), qPrintable(QStringLiteral("OCR read: ") + text));
    }

    // The desktop's print dialog puts the queue's default paper (A4) on the printer; the job still
    // goes out on the form's own paper (241 x 140 mm, lying) without a page setup, and exactly on the
    // paper and margins that the page setup keeps with one, where the margins move the ink without
    // scaling it. The paper and the margins that the operator accepts in the dialog's printer
    // properties hold for that print: the properties open on the kept margins, which stay when only
    // the paper is picked there.
    void theDesktopsDialogPrintsOnTheKeptPaper_data()
    {
        QTest::addColumn<QPageLayout>("kept");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QList<double>>("typed"); // margins typed in the properties, in mm
        QTest::addColumn<QSizeF>("points"); // the paper as it lies
        QTest::addColumn<QPoint>("margins"); // left and top, in 0.1 mm
        QTest::newRow("no page setup") << QPageLayout() << QString() << QList<double>() << QSizeF(683.15, 396.85) << QPoint(0, 0);
        QTest::newRow("A5 upright kept") << QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, {}, QPageLayout::Millimeter)
                                         << QString() << QList<double>() << QSizeF(595.28, 419.53) << QPoint(0, 0);
        QPageLayout custom = pageLayoutFor(QSize(2410, 1400));
        custom.setUnits(QPageLayout::Millimeter);
        // Margins of whole pixels where the page is looked at, 100 dpi: 60 and 40 pixels; typed ones
        // 80 and 20 pixels.
        custom.setMargins(QMarginsF(15.24, 10.16, 0, 0));
        const QList<double> typed{20.32, 5.08, 0, 0};
        QTest::newRow("custom 241 x 140 mm kept, margins 15.24 and 10.16 mm")
            << custom << QString() << QList<double>() << QSizeF(683.15, 396.85) << QPoint(152, 102);
        QTest::newRow("A5 picked in the dialog, kept margins") << custom << QStringLiteral("A5") << QList<double>()
                                                               << QSizeF(595.28, 419.53) << QPoint(152, 102);
        QTest::newRow("margins typed in the dialog") << custom << QString() << typed << QSizeF(683.15, 396.85) << QPoint(203, 51);
        QTest::newRow("A5 picked and margins typed, no page setup")
            << QPageLayout() << QStringLiteral("A5") << typed << QSizeF(595.28, 419.53) << QPoint(203, 51);
    }
    void theDesktopsDialogPrintsOnTheKeptPaper()
    {
        QFETCH(QPageLayout, kept);
        QFETCH(QString, picked);
        QFETCH(QList<double>, typed);
        QFETCH(QSizeF, points);
        QFETCH(QPoint, margins);
        const QString payer = QStringLiteral("洞庭湖区畜牧兽医局");
        ReportFixture fixture({payer}, QSize(2410, 1400));
        if (kept.isValid())
            keepPageSetup({kQueue, kept});
        const QString job = QStringLiteral("quorvi_test_%1").arg(QDateTime::currentMSecsSinceEpoch());
        fixture.report.setJobTitle(job);
        QList<PropertiesStep> steps;
        if (!picked.isEmpty() || !typed.isEmpty())
            steps << [&](QDialog& properties) {
                if (!picked.isEmpty())
                    pickPaper(&properties, picked);
                if (!typed.isEmpty())
                    typeMargins(&properties, typed);
            };
        answerPrintDialog(kQueue, QString(), steps);

        fixture.report.PrintWithDialog(nullptr);

        const QString file = waitForJobFile(cupsPdfFolder(), job, QDeadlineTimer(60000));
        QVERIFY2(!file.isEmpty(), qPrintable(QStringLiteral("no PDF file of the job %1 within a minute").arg(job)));
        const auto removeAtEnd = qScopeGuard([file] { QFile::remove(file); });
        const PdfInfo info = pdfInfo(file);
        const QSizeF lying(qMax(info.pageSize.width(), info.pageSize.height()), qMin(info.pageSize.width(), info.pageSize.height()));
        // The queue's own papers are whole points: its A5 is 421 x 595.
        QVERIFY2(qAbs(lying.width() - points.width()) < 2 && qAbs(lying.height() - points.height()) < 2,
                 qPrintable(QStringLiteral("%1 x %2 pt").arg(info.pageSize.width()).arg(info.pageSize.height())));
        // The queue feeds every paper upright; a lying page comes turned.
        const bool upright = kept.isValid() && kept.orientation() == QPageLayout::Portrait;

        // The form at its true size from the margins' corner; nothing on the margins.
        constexpr int dpi = 100;
        const QImage printed = renderedAsItLies(file, dpi, !upright);
        const QRect form = areaAt(QRect(margins, QSize(2410, 1400)), dpi);
        QVERIFY(showsFormAbout(printed, form.topLeft(), paperImage(fixture.report.pages().first(), dpi)));
        QCOMPARE(inkShare(printed, QRect(0, 0, qMax(1, form.left() - 2), printed.height())), 0.0);
        QCOMPARE(inkShare(printed, QRect(0, 0, printed.width(), qMax(1, form.top() - 2))), 0.0);
    }

    // The prints above again where the default printer is another destination, as on a desktop whose
    // default is the office's own printer: the printer starts out there and the job still goes out
    // on the queue's paper. The other destination is the user's own default, named in the lpoptions
    // of a home folder of the run's own; CUPS reads them once in a process, so the prints run in a
    // process of their own. The machine's default printer is left as it is.
    void printsTheSameWhereAnotherPrinterIsTheDefault()
    {
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".cups")));
        QVERIFY(writeBytes(home.filePath(QStringLiteral(".cups/lpoptions")), "Default " + kAnotherDestination.toUtf8() + "\n"));
        // The user's own print server, where one is set, serves that run too.
        QFile::copy(QDir::home().filePath(QStringLiteral(".cups/client.conf")), home.filePath(QStringLiteral(".cups/client.conf")));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        // Either would name the default printer before the lpoptions do.
        environment.remove(QStringLiteral("LPDEST"));
        environment.remove(QStringLiteral("PRINTER"));
        environment.insert(QLatin1String(kDefaultOfTheRun), kAnotherDestination);
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("printsTheFormOnTheQueue"), QStringLiteral("theDesktopsDialogPrintsOnTheKeptPaper")});
        QVERIFY2(run.waitForFinished(240000), "the run did not end within four minutes");
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, run.readAll().constData());
    }
};

QTEST_MAIN(TestCupsPrint)
#include "tst_cupsprint.moc"
