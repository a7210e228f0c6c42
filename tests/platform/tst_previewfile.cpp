/*
 * Tests the preview's saving of its pages to a print file and opening them again. Each case builds
 * a ReportFixture and drives the preview inside inPreview. It queues the file names and replies in
 * m_script before the trigger that opens the dialog, then checks the page count, the current page,
 * what is shown, the message boxes and the PDF that a scripted print dialog writes. printedAre
 * compares a printed PDF page by page with paintings of the pages on paper, and whitePng builds
 * large picture payloads for the damaged-file cases.
 */
#include "PreviewFile.h"
#include "ReportPreview.h"
#include "reportfixture.h"
#include "shell.h"
#include "testsupport.h"

#include <QAction>
#include <QBuffer>
#include <QPainter>
#include <QtTest>

namespace {

// One resolution serves both the rendered PDF page and the paper painting, so each comparison puts
// images of like size side by side.
constexpr int kDpi = 100;

// Each page of the printed file compared with a painting of the page on paper.
bool printedAre(const QString& file, const QList<ReportPage>& pages)
{
    // A PDF with an extra or a missing page fails here before any rendering, which also keeps
    // pages[number - 1] in range below.
    if (pdfInfo(file).pages != pages.size())
        return false;
    // PDF pages count from 1 and the list from 0, so page 1 is compared with pages[0].
    for (int number = 1; number <= pages.size(); ++number)
        if (!showTheSame(renderPdfPage(file, number, kDpi), paperImage(pages[number - 1], kDpi)))
            return false;
    return true;
}

// A PNG whose header tells a picture of the size; its pixels are all white.
QByteArray whitePng(int side)
{
    // Every pixel is the same, so the PNG stays small while its header still declares a large
    // picture, for example 4000 x 4000.
    QImage image(side, side, QImage::Format_Mono);
    image.fill(1);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Base64 lets the picture sit as text between the <image> tags spliced into the print file.
    return png.toBase64();
}

}

// The preview's 保存 and 打开: the pages it shows kept in a print file, shown and printed again
// from it in another run without the database or the template; a file that is none, or damaged,
// leaves the preview as it was.
class TestPreviewFile : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init before each case, so no queued answers, dialogs or boxes carry over from
    // the last one.
    void init() { m_script.clear(); }

    // Saved from one report, opened in the preview of another with other rows and no template
    // file: the preview shows the saved pages and prints them as the first printed them.
    void savedPagesOpenAndPrintAsTheOriginal()
    {
        ReportFixture original;
        PdfPrintDialog first{original.path(QStringLiteral("original.pdf"))};
        const QString saved = original.path(QStringLiteral("batch.qrp"));
        {
            // The braces end this scope before the second one is made, so the first print goes to
            // first.file and the later one to second.file.
            PrintDialogScope scope(first.dialog());
            inPreview(original.report, [&](ReportPreview& preview) {
                m_script.answerFileName(saved);
                trigger(preview, "savePages");
                trigger(preview, "print");
            });
        }
        // The last file dialog opened is the one from savePages.
        QCOMPARE(m_script.fileDialogs().last(), kPrintFileFilter);
        const QList<ReportPage> pages = original.report.pages();
        QVERIFY(printedAre(first.file, pages));

        // The other report has a single row and no template file, so reopening must rely only on
        // the saved file.
        ReportFixture other({QStringLiteral("益阳市水利局")});
        QFile::remove(other.templateFile);
        PdfPrintDialog second{other.path(QStringLiteral("reopened.pdf"))};
        PrintDialogScope scope(second.dialog());
        inPreview(other.report, [&](ReportPreview& preview) {
            // Before opening, the preview shows the other report's one page; afterwards it must
            // show the three saved pages from page 1.
            QCOMPARE(preview.pageCount(), 1);
            m_script.answerFileName(saved);
            trigger(preview, "openPages");
            QCOMPARE(preview.pageCount(), 3);
            QCOMPARE(preview.currentPage(), 1);
            QVERIFY(previewShows(preview, pages[0])); // the picture that does not print among them
            preview.lastPage();
            QVERIFY(previewShows(preview, pages[2]));
            trigger(preview, "print");
        });
        // No box means opening and printing raised neither an error nor a question.
        QVERIFY(m_script.boxes().isEmpty());
        QCOMPARE(second.asked, 1);
        QVERIFY(pdfIsSound(second.file));
        // The second printout must match the first page by page, not only the paper paintings.
        for (int number = 1; number <= 3; ++number)
            QVERIFY2(showTheSame(renderPdfPage(second.file, number, kDpi), renderPdfPage(first.file, number, kDpi)),
                     qPrintable(QStringLiteral("page %1").arg(number)));
        QVERIFY(printedAre(second.file, pages));
        // This check would pass only if printedAre ignored page 1, since its pages differ only in
        // their first page.
        QVERIFY(!printedAre(second.file, other.report.pages() + pages.mid(1)));
    }

    // Cancelling either dialog changes nothing and writes nothing.
    void cancelledDialogsDoNothing()
    {
        ReportFixture fixture;
        // Only the dialogs opened from here on are compared.
        const qsizetype dialogsBefore = m_script.fileDialogs().size();
        inPreview(fixture.report, [&](ReportPreview& preview) {
            // No file name is queued, so both dialogs end without one and the three prepared pages
            // stay.
            trigger(preview, "savePages");
            trigger(preview, "openPages");
            QCOMPARE(preview.pageCount(), 3);
            QVERIFY(previewShows(preview, fixture.report.pages()[0]));
        });
        QCOMPARE(m_script.fileDialogs().mid(dialogsBefore), QStringList({kPrintFileFilter, kPrintFileFilter}));
        QVERIFY(m_script.boxes().isEmpty());
        QCOMPARE(QDir(fixture.dir.path()).entryList({QStringLiteral("*.qrp")}), QStringList());
    }

    // 保存 over an existing file asks first and names it: No leaves the file and the dialog comes
    // back for another name; a name that replaces nothing is written without a question.
    void savingOverAFileAsksFirst()
    {
        ReportFixture fixture;
        const QString existing = fixture.path(QStringLiteral("forms.qrp"));
        const QString other = fixture.path(QStringLiteral("forms2.qrp"));
        QVERIFY(writeBytes(existing, "the operator's own file"));
        inPreview(fixture.report, [&](ReportPreview& preview) {
            // The answers go in the order the save asks for them: the existing name, No to the
            // replace question, then a new name.
            m_script.answerFileName(existing);
            m_script.answer(shell::No);
            m_script.answerFileName(other);
            trigger(preview, "savePages");
        });
        QCOMPARE(m_script.texts(), QStringList{QStringLiteral("forms.qrp 已存在。\n要替换它吗？")});
        QCOMPARE(m_script.boxes().first().caption, QStringLiteral("询问"));
        // After No, the existing file keeps its bytes, and the second name holds all three pages.
        QCOMPARE(readBytes(existing), QByteArray("the operator's own file"));
        QCOMPARE(readPrintFile(other).size(), 3);
    }

    void aBadFileLeavesThePreviewAsItWas_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("message"); // %1: the file
        // 4000² is 16 million pixels, so seven such pictures (up to 4006²) come to about 112
        // million, over the 100 million limit.
        QByteArray pictures; // seven different pictures of 16 megapixels each
        for (int side = 4000; side < 4007; ++side)
            pictures += "<image x=\"0\" y=\"0\" w=\"10\" h=\"10\">" + whitePng(side) + "</image>";
        // An empty "from" makes the bad file consist of "to" alone (see the write below).
        QTest::newRow("not a print file") << QByteArray() << QByteArray("PK\3\4 a zip file")
                                          << QStringLiteral("%1 不是打印文件。");
        QTest::newRow("a template") << QByteArray("<qrp version=\"1\" pages=\"3\">") << QByteArray("<template width=\"2100\" height=\"1400\">")
                                    << QStringLiteral("%1 不是打印文件。");
        QTest::newRow("a later version") << QByteArray("version=\"1\"") << QByteArray("version=\"2\"")
                                         << QStringLiteral("打印文件 %1 的版本“2”不是本程序能打开的版本（1）。");
        QTest::newRow("cut short") << QByteArray("</qrp>") << QByteArray()
                                   << QStringLiteral("打印文件 %1 已损坏（第 ") + "\\d+ 行）：文件不完整";
        QTest::newRow("fewer pages than it says") << QByteArray("pages=\"3\"") << QByteArray("pages=\"4\"")
                                                  << QStringLiteral("打印文件 %1 已损坏（第 \\d+ 行）：文件开头说有 4 页，只有 3 页");
        // 10001 is one page over the 10000-page limit that the message names.
        QTest::newRow("more pages than a file holds") << QByteArray("pages=\"3\"") << QByteArray("pages=\"10001\"")
                                                      << QStringLiteral("打印文件 %1 已损坏（第 2 行）：页数 10001 超过 10000 页");
        QTest::newRow("font size NaN") << QByteArray("size=\"18\"") << QByteArray("size=\"nan\"")
                                       << QStringLiteral("打印文件 %1 已损坏（第 \\d+ 行）：字号“nan”无效");
        // Widths are in tenths of a millimetre: 30000 is 3000 mm, outside the 10 mm to 2 m range.
        QTest::newRow("huge page") << QByteArray("<page width=\"2100\"") << QByteArray("<page width=\"30000\"")
                                   << QStringLiteral("打印文件 %1 已损坏（第 3 行）：页面宽度 3000 毫米不在 10 毫米至 2 米之间");
        QTest::newRow("item far off the page") << QByteArray("x=\"100\"") << QByteArray("x=\"2000000000\"")
                                               << QStringLiteral("打印文件 %1 已损坏（第 \\d+ 行）：矩形（左 2000000000，上 100）远在页面之外");
        // Replacing the closing page tag puts all seven pictures inside a page.
        QTest::newRow("pictures over 100 megapixels") << QByteArray("</page>")
                                                      << pictures + "</page>"
                                                      << QStringLiteral("打印文件 %1 已损坏（第 \\d+ 行）：图片合计超过 1 亿像素");
    }
    void aBadFileLeavesThePreviewAsItWas()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, message);
        ReportFixture fixture;
        const QString good = fixture.path(QStringLiteral("good.qrp"));
        const QString bad = fixture.path(QStringLiteral("bad.qrp"));
        PdfPrintDialog pdf{fixture.path(QStringLiteral("out.pdf"))};
        PrintDialogScope scope(pdf.dialog());
        inPreview(fixture.report, [&](ReportPreview& preview) {
            m_script.answerFileName(good);
            trigger(preview, "savePages");
            const QByteArray saved = readBytes(good);
            // "from" must occur in the saved file, or the replacement would leave it intact and
            // the case would test nothing.
            QVERIFY(from.isEmpty() || saved.contains(from));
            QVERIFY(writeBytes(bad, from.isEmpty() ? to : QByteArray(saved).replace(from, to)));
            // Moving to page 2 lets the test check that a failed open keeps the current page too.
            preview.nextPage();
            m_script.answerFileName(bad);
            trigger(preview, "openPages");

            QCOMPARE(m_script.boxes().size(), 1);
            QCOMPARE(m_script.boxes().first().kind, shell::Box::Error);
            const QString text = m_script.boxes().first().text;
            // The path is escaped because it goes into a regular expression that also carries \d+
            // for line numbers; ^ and $ require the whole text to match.
            const QString expected = QStringLiteral("^%1$").arg(message.arg(QRegularExpression::escape(bad)));
            QVERIFY2(QRegularExpression(expected).match(text).hasMatch(), qPrintable(text));
            QCOMPARE(preview.pageCount(), 3);
            QCOMPARE(preview.currentPage(), 2);
            QVERIFY(previewShows(preview, fixture.report.pages()[1]));
            trigger(preview, "print");
        });
        // The print after the failed open still carries the fixture's own pages.
        QVERIFY(printedAre(pdf.file, fixture.report.pages()));
    }

private:
    shell::Script m_script;
};

QTEST_MAIN(TestPreviewFile)
#include "tst_previewfile.moc"
