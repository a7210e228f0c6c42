#include "reportfixture.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <pwd.h>
#include <unistd.h>

namespace {

// The print queue that scripts/setup.sh adds: CUPS with the cups-pdf backend, which writes each
// job as a PDF file into the folder its configuration names.
const QString kQueue = QStringLiteral("QuorviPDF");
const QString kCupsPdfConfig = QStringLiteral("/etc/cups/cups-pdf.conf");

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
            QSKIP("No CUPS scheduler runs on this machine (lpstat -r); scripts/setup.sh starts one.");
        if (runTool(QStringLiteral("lpstat"), {QStringLiteral("-p"), kQueue}).exitCode != 0)
            QSKIP("The CUPS queue QuorviPDF is missing (lpstat -p); scripts/setup.sh adds it.");
    }

    void printsTheFormOnTheQueue()
    {
        const QString payer = QStringLiteral("洞庭湖区畜牧兽医局");
        ReportFixture fixture({payer});
        // The job's title names the file that cups-pdf writes, so the test finds its own job.
        const QString job = QStringLiteral("quorvi_test_%1").arg(QDateTime::currentMSecsSinceEpoch());
        int asked = 0;
        PrintDialogScope scope([&](QPrinter& printer, QWidget*) {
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
};

QTEST_MAIN(TestCupsPrint)
#include "tst_cupsprint.moc"
