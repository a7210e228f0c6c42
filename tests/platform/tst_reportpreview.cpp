#include "ReportPreview.h"
#include "reportfixture.h"
#include "shell.h"
#include "testsupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QtTest>

Q_DECLARE_METATYPE(PreviewStep)

namespace {

QString pageShown(ReportPreview& preview)
{
    return QStringLiteral("第%1%2").arg(preview.findChild<QLineEdit*>(QStringLiteral("pageNumber"))->text(),
                                       preview.findChild<QLabel*>(QStringLiteral("pageTotal"))->text())
        .remove(QLatin1Char(' '));
}

// True when the sheet shows the page, and not the other one.
bool showsPage(const ReportPreview& preview, const ReportPage& page, const ReportPage& other)
{
    return previewShows(preview, page) && !previewShows(preview, other);
}

// The part of the sheet where a page item lies, as the preview shows it now.
QImage shownArea(const ReportPreview& preview, const QRect& tenths)
{
    const QImage sheet = shownSheet(preview);
    const double scale = double(sheet.width()) / ReportFixture::kFormSize.width();
    return sheet.copy(qRound(tenths.x() * scale), qRound(tenths.y() * scale), qRound(tenths.width() * scale),
                      qRound(tenths.height() * scale));
}

// The share of the area's pixels on a yellow ground, as the find marks its match.
double markedShare(const QImage& area)
{
    int marked = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const QColor pixel = area.pixelColor(x, y);
            marked += pixel.red() > 200 && pixel.green() > 180 && pixel.blue() < 80;
        }
    return area.isNull() ? 0 : double(marked) / (area.width() * area.height());
}

// The find dialog with its text typed and Enter pressed in it.
void findInPreview(ReportPreview& preview, const QString& text)
{
    auto* dialog = preview.findChild<QDialog*>(QStringLiteral("PreviewFindDialog"));
    if (!dialog || dialog->isHidden())
        trigger(preview, QStringLiteral("find"));
    dialog = preview.findChild<QDialog*>(QStringLiteral("PreviewFindDialog"));
    QVERIFY(dialog && dialog->isVisible());
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("findText"));
    QVERIFY(edit);
    if (edit->text() != text)
        edit->setText(text); // as the input method commits it
    QTest::keyClick(edit, Qt::Key_Return);
}

const QStringList kFourPayers{QStringLiteral("长沙市财政局"), QStringLiteral("岳阳市林业局"), QStringLiteral("洞庭湖区畜牧兽医局"),
                              QStringLiteral("长沙县林业局")};

}

// The report's preview window: it opens first and then prepares its pages, it pages and zooms,
// prints through the print dialog and keeps the page setup, and closes with Esc.
class TestReportPreview : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_script.clear(); }

    // The window is up, modal and still empty when its pages arrive on the next turn of the loop.
    void opensModallyAndPreparesItsPagesAfterward()
    {
        ReportFixture fixture;
        bool checked = false;
        whenModal([&](QWidget* window) {
            const auto closeAtEnd = qScopeGuard([window] { window->close(); });
            auto* preview = qobject_cast<ReportPreview*>(window);
            QVERIFY(preview);
            QVERIFY(preview->isVisible());
            QVERIFY(preview->isModal());
            QCOMPARE(preview->windowTitle(), QStringLiteral("打印预览"));
            QCOMPARE(preview->pageCount(), 0);
            QVERIFY(fixture.report.pages().isEmpty());
            QTRY_COMPARE(preview->pageCount(), 3);
            QCOMPARE(preview->currentPage(), 1);
            QCOMPARE(pageShown(*preview), QStringLiteral("第1页/共3页"));
            checked = true;
        });
        fixture.report.ShowReport(nullptr);
        QVERIFY(checked);
        QCOMPARE(fixture.report.pages().size(), 3);
    }

    // It opens over the screen, as large as the screen lets it.
    void startsLargeOnTheScreen()
    {
        ReportFixture fixture;
        inPreview(fixture.report, [](ReportPreview& preview) {
            const QSize screen = preview.screen()->availableGeometry().size();
            QVERIFY(preview.width() >= screen.width() * 9 / 10);
            QVERIFY(preview.height() >= screen.height() * 8 / 10);
        });
    }

    void pageNavigation_data()
    {
        QTest::addColumn<PreviewStep>("step");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("enabled");
        const auto act = [](const char* name) { return PreviewStep([name](ReportPreview& p) { trigger(p, name); }); };
        const auto type = [](const char* text) {
            return PreviewStep([text](ReportPreview& p) {
                auto* edit = p.findChild<QLineEdit*>(QStringLiteral("pageNumber"));
                edit->selectAll();
                QTest::keyClicks(edit, QString::fromLatin1(text));
                QTest::keyClick(edit, Qt::Key_Return);
            });
        };
        QTest::newRow("opens on the first page") << PreviewStep([](ReportPreview&) {}) << 1
                                                  << QStringList{"nextPage", "lastPage"};
        QTest::newRow("next") << act("nextPage") << 2 << QStringList{"firstPage", "previousPage", "nextPage", "lastPage"};
        QTest::newRow("last") << act("lastPage") << 3 << QStringList{"firstPage", "previousPage"};
        QTest::newRow("previous from the last") << PreviewStep([](ReportPreview& p) {
            p.lastPage();
            trigger(p, "previousPage");
        }) << 2 << QStringList{"firstPage", "previousPage", "nextPage", "lastPage"};
        QTest::newRow("first from the last") << PreviewStep([](ReportPreview& p) {
            p.lastPage();
            trigger(p, "firstPage");
        }) << 1 << QStringList{"nextPage", "lastPage"};
        QTest::newRow("typed page number") << type("3") << 3 << QStringList{"firstPage", "previousPage"};
        QTest::newRow("typed number past the end") << type("42") << 3 << QStringList{"firstPage", "previousPage"};
        QTest::newRow("next past the end") << PreviewStep([](ReportPreview& p) {
            p.lastPage();
            p.nextPage();
        }) << 3 << QStringList{"firstPage", "previousPage"};
        QTest::newRow("page up key") << PreviewStep([](ReportPreview& p) {
            p.lastPage();
            QTest::keyClick(&p, Qt::Key_PageUp);
        }) << 2 << QStringList{"firstPage", "previousPage", "nextPage", "lastPage"};
    }
    void pageNavigation()
    {
        QFETCH(PreviewStep, step);
        QFETCH(int, page);
        QFETCH(QStringList, enabled);
        ReportFixture fixture;
        inPreview(fixture.report, [&](ReportPreview& preview) {
            step(preview);
            QCOMPARE(preview.currentPage(), page);
            QCOMPARE(pageShown(preview), QStringLiteral("第%1页/共3页").arg(page));
            QStringList on;
            for (const char* name : {"firstPage", "previousPage", "nextPage", "lastPage"})
                if (preview.findChild<QAction*>(name)->isEnabled())
                    on << name;
            QCOMPARE(on, enabled);
            const QList<ReportPage>& pages = fixture.report.pages();
            QVERIFY(showsPage(preview, pages[page - 1], pages[page % 3]));
        });
    }

    // Zoom steps through fixed scales; 100 % is the page's true size; fitting scales the sheet to
    // the view's width or to the whole page and follows the window's size.
    void zoomAndFit()
    {
        ReportFixture fixture;
        inPreview(fixture.report, [](ReportPreview& preview) {
            auto* scroll = preview.findChild<QScrollArea*>();
            const QSize view = scroll->maximumViewportSize();
            const QRect whole = preview.sheet()->sheetRect();
            QVERIFY(whole.width() <= view.width() && whole.height() <= view.height());
            QVERIFY(whole.width() > view.width() * 3 / 4 || whole.height() > view.height() * 3 / 4);

            while (preview.zoom() > 100)
                preview.zoomOut();
            while (preview.zoom() < 100)
                preview.zoomIn();
            QCOMPARE(preview.zoom(), 100.0);
            const double truePixels = preview.logicalDpiX() / 25.4; // per millimetre
            QCOMPARE(preview.sheet()->sheetRect().width(), qRound(210 * truePixels));
            trigger(preview, "zoomIn");
            QCOMPARE(preview.zoom(), 125.0);
            QCOMPARE(preview.sheet()->sheetRect().width(), qRound(210 * truePixels * 1.25));
            trigger(preview, "zoomOut");
            trigger(preview, "zoomOut");
            QCOMPARE(preview.zoom(), 75.0);
            for (int i = 0; i < 20; ++i)
                preview.zoomIn();
            QCOMPARE(preview.zoom(), 500.0);

            trigger(preview, "fitWidth");
            const int sheetWidth = preview.sheet()->sheetRect().width();
            QVERIFY(sheetWidth <= scroll->viewport()->width() - 2 * PreviewSheet::kGap);
            QVERIFY(sheetWidth > scroll->viewport()->width() - 2 * PreviewSheet::kGap - 40);

            preview.showMaximized();
            trigger(preview, "wholePage");
            preview.showNormal();
            preview.resize(500, 400);
            QTRY_VERIFY(preview.sheet()->sheetRect().height() <= scroll->maximumViewportSize().height());
            QVERIFY(preview.sheet()->sheetRect().width() <= scroll->maximumViewportSize().width());
        });
    }

    // The preview shows every item, the block that never prints among them, and the payer's name.
    void showsTheItemsThatDoNotPrint()
    {
        ReportFixture fixture;
        inPreview(fixture.report, [](ReportPreview& preview) {
            const QImage block = shownArea(preview, ReportFixture::kUnprintedBlock);
            QVERIFY(inkShare(block, block.rect().adjusted(2, 2, -2, -2)) > 0.99);
            const QImage payer = shownArea(preview, QRect(150, 400, 1800, 300));
            QVERIFY(inkShare(payer, payer.rect()) > 0.005);
        });
    }

    // A box that passes the page's right edge is cut at the paper's edge: the grey around the sheet
    // stays grey.
    void boxPartlyOffThePageIsCutAtThePaperEdge()
    {
        ReportFixture fixture;
        ReportTemplate form = fixture.report.reportTemplate();
        TemplateItem box;
        box.kind = TemplateItem::Kind::Rect;
        box.rect = QRect(1800, 300, 900, 500); // 60 mm past the right edge of a page 210 mm wide
        box.lineWidth = 30;
        form.items.append(box);
        writeTemplate(fixture.templateFile, form);
        fixture.report.LoadFromFile(fixture.templateFile);
        inPreview(fixture.report, [](ReportPreview& preview) {
            PreviewSheet* sheet = preview.sheet();
            const QImage shown = sheet->grab().toImage();
            const QRect page = sheet->sheetRect();
            const int top = page.top() + qRound(300.0 * page.width() / ReportFixture::kFormSize.width());
            QVERIFY(inkShare(shown, QRect(page.right() - 20, top - 1, 20, 3)) > 0.5); // the box on the page
            for (int x = page.right() + 8; x < page.right() + 20; ++x) // past the sheet's shadow
                QCOMPARE(shown.pixelColor(x, top), QColor(128, 128, 128));
        });
    }

    void escapeAndTheCloseButtonClose_data()
    {
        QTest::addColumn<PreviewStep>("close");
        QTest::newRow("Esc") << PreviewStep([](ReportPreview& p) { QTest::keyClick(&p, Qt::Key_Escape); });
        QTest::newRow("Esc in the page number") << PreviewStep([](ReportPreview& p) {
            QTest::keyClick(p.findChild<QLineEdit*>(QStringLiteral("pageNumber")), Qt::Key_Escape);
        });
        QTest::newRow("close button") << PreviewStep([](ReportPreview& p) { trigger(p, "closePreview"); });
    }
    void escapeAndTheCloseButtonClose()
    {
        QFETCH(PreviewStep, close);
        ReportFixture fixture;
        bool closed = false;
        whenModal([&](QWidget* window) {
            const auto closeAtEnd = qScopeGuard([window] { window->close(); });
            auto* preview = qobject_cast<ReportPreview*>(window);
            QTRY_COMPARE(preview->pageCount(), 3);
            close(*preview);
            closed = preview->isHidden();
        });
        fixture.report.ShowReport(nullptr);
        QVERIFY(closed);
    }

    // The print button prints through the print dialog; a printer fault shows the error box and the
    // preview stays open.
    void printsFromThePreview()
    {
        ReportFixture fixture;
        PdfPrintDialog pdf{fixture.path(QStringLiteral("out.pdf"))};
        PrintDialogScope scope(pdf.dialog());
        inPreview(fixture.report, [&](ReportPreview& preview) {
            trigger(preview, "print");
            QCOMPARE(pdf.asked, 1);
            QVERIFY(pdfIsSound(pdf.file));
            QCOMPARE(pdfInfo(pdf.file).pages, 3);
            QVERIFY(m_script.boxes().isEmpty());

            pdf.file = fixture.path(QStringLiteral("missing folder/out.pdf"));
            QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
            trigger(preview, "print");
            QCOMPARE(m_script.boxes().size(), 1);
            QCOMPARE(m_script.boxes().first().kind, shell::Box::Error);
            QVERIFY(m_script.boxes().first().text.contains(pdf.file));
            QVERIFY(preview.isVisible());
        });
    }

    // The page setup button opens the page setup on the report's printer; its choice holds for the
    // prints that follow, from the preview and outside it.
    void pageSetupFromThePreviewIsKept()
    {
        ReportFixture fixture;
        setUpOnPdfPrinter(fixture.report);
        PdfPrintDialog pdf{fixture.path(QStringLiteral("out.pdf"))};
        PrintDialogScope scope(pdf.dialog());
        inPreview(fixture.report, [&](ReportPreview& preview) {
            whenModal([](QWidget* dialog) { choosePaper(dialog, QStringLiteral("A5"), QStringLiteral("portrait")); });
            trigger(preview, "pageSetup");
            trigger(preview, "print");
        });
        QCOMPARE(pdfInfo(pdf.file).pageSize.toSize(), QSize(420, 595));
        QFile::remove(pdf.file);
        fixture.report.PrintWithDialog(nullptr);
        QCOMPARE(pdfInfo(pdf.file).pageSize.toSize(), QSize(420, 595));
    }

    // A data set that fails while the pages are prepared shows the error box; the window stays
    // open without pages.
    void aFailingDataSetShowsTheError()
    {
        ReportFixture fixture;
        fixture.db.execute("drop table forms");
        bool checked = false;
        whenModal([&](QWidget* window) {
            const auto closeAtEnd = qScopeGuard([window] { window->close(); });
            auto* preview = qobject_cast<ReportPreview*>(window);
            QTRY_COMPARE(m_script.boxes().size(), 1);
            QCOMPARE(m_script.boxes().first().kind, shell::Box::Error);
            QVERIFY(preview->isVisible());
            QCOMPARE(preview->pageCount(), 0);
            QCOMPARE(pageShown(*preview), QStringLiteral("第页/共0页"));
            preview->nextPage();
            QCOMPARE(preview->currentPage(), 0);
            checked = true;
        });
        fixture.report.ShowReport(nullptr);
        QVERIFY(checked);
    }

    // 查找: Enter finds the next match from the page shown on, wrapping once; the preview shows the
    // page of the match and marks it, and the mark stays with its page.
    void findGoesThroughThePagesAndWraps_data()
    {
        QTest::addColumn<int>("startPage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("forward, then around") << 1 << "林业局" << QList<int>{2, 4, 2};
        QTest::newRow("the page shown first, then around") << 4 << "长沙" << QList<int>{4, 1, 4};
        QTest::newRow("one match, found again") << 1 << "no. 0003" << QList<int>{3, 3};
    }
    void findGoesThroughThePagesAndWraps()
    {
        QFETCH(int, startPage);
        QFETCH(QString, text);
        QFETCH(QList<int>, pages);
        ReportFixture fixture(kFourPayers);
        inPreview(fixture.report, [&](ReportPreview& preview) {
            preview.showPage(startPage);
            for (int page : pages) {
                findInPreview(preview, text);
                QCOMPARE(preview.currentPage(), page);
                QCOMPARE(preview.match().page, page - 1);
                const TemplateItem item = fixture.report.pages()[page - 1].item(preview.match().item);
                QVERIFY2(item.text.contains(text, Qt::CaseInsensitive), qPrintable(item.text));
                QVERIFY(markedShare(shownArea(preview, item.rect)) > 0.5);
            }
            QVERIFY(m_script.boxes().isEmpty());
            const int marked = preview.currentPage();
            preview.showPage(marked % 4 + 1);
            QCOMPARE(markedShare(shownSheet(preview)), 0.0);
            preview.showPage(marked);
            QVERIFY(markedShare(shownSheet(preview)) > 0);
        });
    }

    // Zoomed in, a find scrolls the preview until the whole marked box is in view, here a manual
    // number at the page's lower right and a payer in its middle; the find dialog stands where it
    // covers no match, and moves aside when one comes under it.
    void findShowsItsMatch()
    {
        ReportFixture fixture(kFourPayers);
        ReportTemplate form = readTemplate(fixture.templateFile);
        TemplateItem manualNumber;
        manualNumber.rect = QRect(1500, 1130, 400, 100);
        manualNumber.fontPoints = 12;
        manualNumber.text = QStringLiteral("A-[xh]");
        form.items.append(manualNumber);
        writeTemplate(fixture.templateFile, form);
        fixture.report.LoadFromFile(fixture.templateFile);
        inPreview(fixture.report, [&](ReportPreview& preview) {
            preview.resize(900, 560);
            preview.zoomIn();
            preview.zoomIn();
            for (const QString& text : {QStringLiteral("A-0003"), QStringLiteral("洞庭湖区"), QStringLiteral("A-0001")}) {
                findInPreview(preview, text);
                QVERIFY(preview.match().isValid());
                const QRect mark = preview.markOnScreen();
                QCOMPARE(mark.size(), preview.sheet()->markRect().size()); // whole, within the view
                auto* dialog = preview.findChild<QDialog*>(QStringLiteral("PreviewFindDialog"));
                QVERIFY2(!dialog->frameGeometry().intersects(mark), qPrintable(text));
                QVERIFY(preview.viewOnScreen().contains(dialog->frameGeometry().topLeft()));
            }
            QCOMPARE(preview.currentPage(), 1);
        });
    }

    // No match says so, keeps the page and marks nothing; Esc closes the dialog, not the preview.
    void findWithoutMatchSaysSo()
    {
        ReportFixture fixture(kFourPayers);
        inPreview(fixture.report, [&](ReportPreview& preview) {
            findInPreview(preview, QStringLiteral("林业局"));
            QCOMPARE(preview.currentPage(), 2);
            findInPreview(preview, QStringLiteral("武汉市"));
            QCOMPARE(m_script.texts(), QStringList{QStringLiteral("没有找到“武汉市”。")});
            QCOMPARE(preview.currentPage(), 2);
            QVERIFY(!preview.match().isValid());
            QCOMPARE(markedShare(shownSheet(preview)), 0.0);

            auto* dialog = preview.findChild<QDialog*>(QStringLiteral("PreviewFindDialog"));
            QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("findText")), Qt::Key_Escape);
            QVERIFY(dialog->isHidden());
            QVERIFY(preview.isVisible());
        });
    }

    // 导出 writes the pages the preview shows; a file that cannot be written is an error box naming
    // it, and the preview stays open.
    void exportsFromThePreview()
    {
        ReportFixture fixture;
        inPreview(fixture.report, [&](ReportPreview& preview) {
            const QString pdf = fixture.path(QStringLiteral("预览.pdf"));
            m_script.answerFileName(pdf);
            trigger(preview, "exportPages");
            QCOMPARE(pdfInfo(pdf).pages, 3);
            QVERIFY(m_script.boxes().isEmpty());

            const QString missing = fixture.path(QStringLiteral("no folder/预览.jpg"));
            m_script.answerFileName(missing);
            trigger(preview, "exportPages");
            QCOMPARE(m_script.boxes().size(), 1);
            QCOMPARE(m_script.boxes().first().kind, shell::Box::Error);
            QVERIFY2(m_script.boxes().first().text.contains(fixture.path(QStringLiteral("no folder/预览0001.jpg"))),
                     qPrintable(m_script.boxes().first().text));
            QVERIFY(preview.isVisible());
        });
    }

private:
    shell::Script m_script;
};

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
