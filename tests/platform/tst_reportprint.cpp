#include "KeptPageSetup.h"
#include "reportfixture.h"
#include "shell.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QtTest>

namespace {

constexpr int kDpi = 100;

// Which prepared page each page of the printed file shows (1 for the first): the one whose paper
// painting its rendering matches; 0 for a page that matches none.
QList<int> printedPages(const QString& file, const QList<ReportPage>& pages)
{
    QList<QImage> painted;
    for (const ReportPage& page : pages)
        painted << paperImage(page, kDpi);
    QList<int> shown;
    for (int sheet = 1; sheet <= pdfInfo(file).pages; ++sheet) {
        const QImage printed = renderPdfPage(file, sheet, kDpi);
        int match = 0;
        for (int number = 1; number <= painted.size(); ++number)
            if (showTheSame(printed, painted[number - 1]))
                match = number;
        shown << match;
    }
    return shown;
}

bool sameSize(QSizeF points, QSizeF expected)
{
    return qAbs(points.width() - expected.width()) < 1 && qAbs(points.height() - expected.height()) < 1;
}

// True when the file's paper has the size in points and its first sheet shows the page at its true
// size from the paper's corner.
bool firstSheetShows(const QString& file, QSizeF paper, const ReportPage& page)
{
    return sameSize(pdfInfo(file).pageSize, paper)
        && showTheSame(renderPdfPage(file, 1, kDpi), paperImage(page, kDpi));
}

}

// Printing a report through the print dialog: what reaches the paper, in which size, order and
// number, and what is printed when nothing can or should be.
class TestReportPrint : public QObject
{
    Q_OBJECT

private slots:
    void printsEachPageOnPaperOfTheTemplateSize_data()
    {
        QTest::addColumn<QSize>("pageSize");
        QTest::addColumn<QSizeF>("points");
        QTest::newRow("lying form 210 x 140 mm") << QSize(2100, 1400) << QSizeF(595.28, 396.85);
        QTest::newRow("upright A5") << QSize(1480, 2100) << QSizeF(419.53, 595.28);
        QTest::newRow("upright odd size 190 x 254 mm") << QSize(1900, 2540) << QSizeF(538.58, 720);
    }
    void printsEachPageOnPaperOfTheTemplateSize()
    {
        QFETCH(QSize, pageSize);
        QFETCH(QSizeF, points);
        ReportFixture fixture({QStringLiteral("长沙市财政局"), QStringLiteral("岳阳市林业局"), QStringLiteral("益阳市水利局")},
                              pageSize);
        PdfPrintDialog pdf{fixture.path(QStringLiteral("out.pdf"))};
        PrintDialogScope scope(pdf.dialog());

        fixture.report.PrintWithDialog(nullptr);

        QCOMPARE(pdf.asked, 1);
        QVERIFY(pdfIsSound(pdf.file));
        const PdfInfo info = pdfInfo(pdf.file);
        QCOMPARE(info.pages, 3);
        QVERIFY2(sameSize(info.pageSize, points), qPrintable(QStringLiteral("%1 x %2 pt").arg(info.pageSize.width()).arg(info.pageSize.height())));
        QCOMPARE(printedPages(pdf.file, fixture.report.pages()), QList<int>({1, 2, 3}));
    }

    // A paper picked in the print dialog is used for that print, at the page's true size from the
    // paper's corner, without the margins the dialog brought; the next print goes back to the form's
    // paper.
    void aPaperPickedInTheDialogIsUsedForThatPrint()
    {
        ReportFixture fixture;
        PdfPrintDialog pdf{fixture.path(QStringLiteral("out.pdf"))};
        pdf.choose = [](QPrinter& printer) {
            printer.setFullPage(false);
            printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20)));
        };
        PrintDialogScope scope(pdf.dialog());

        fixture.report.PrintWithDialog(nullptr);
        QVERIFY(firstSheetShows(pdf.file, QSizeF(595.28, 841.89), fixture.report.pages().first()));

        pdf.choose = nullptr;
        QFile::remove(pdf.file);
        fixture.report.PrintWithDialog(nullptr);
        QVERIFY(firstSheetShows(pdf.file, QSizeF(595.28, 396.85), fixture.report.pages().first()));
    }

    // Each printed page shows what the painter draws on paper for it, at the page's true size: the
    // rendering of the file and a painting of the page at the same resolution agree, the block that
    // does not print is blank, and the comparison tells one form from another.
    void printedPagesMatchThePaperPainting()
    {
        ReportFixture fixture;
        PdfPrintDialog pdf{fixture.path(QStringLiteral("out.pdf"))};
        PrintDialogScope scope(pdf.dialog());
        fixture.report.PrintWithDialog(nullptr);
        const QList<ReportPage>& pages = fixture.report.pages();
        QCOMPARE(pages.size(), 3);

        for (int number = 1; number <= 3; ++number) {
            const QImage printed = renderPdfPage(pdf.file, number, kDpi);
            const QImage painted = paperImage(pages[number - 1], kDpi);
            QVERIFY(qAbs(printed.width() - painted.width()) <= 1 && qAbs(printed.height() - painted.height()) <= 1);
            QVERIFY(inkShare(printed, QRect(QPoint(0, 0), printed.size())) > 0.005);
            QVERIFY2(showTheSame(printed, painted), qPrintable(QStringLiteral("page %1").arg(number)));
            QVERIFY2(!showTheSame(printed, paperImage(pages[number % 3], kDpi)), qPrintable(QStringLiteral("page %1").arg(number)));
            QCOMPARE(inkShare(printed, areaAt(ReportFixture::kUnprintedBlock, kDpi)), 0.0);
        }
    }

    // After OK the pages are prepared anew, so a form added since the last preparation prints too.
    // Cancel prints nothing and leaves the pages as they were.
    void okPreparesThePagesAgainAndCancelPrintsNothing()
    {
        ReportFixture fixture;
        fixture.report.PrepareReport();
        fixture.addForm(QStringLiteral("湘潭市教育局"));
        PdfPrintDialog pdf{fixture.path(QStringLiteral("out.pdf"))};
        PrintDialogScope scope(pdf.dialog());

        pdf.answer = false;
        fixture.report.PrintWithDialog(nullptr);
        QCOMPARE(pdf.asked, 1);
        QVERIFY(!QFile::exists(pdf.file));
        QCOMPARE(fixture.report.pages().size(), 3);

        pdf.answer = true;
        fixture.report.PrintWithDialog(nullptr);
        QCOMPARE(fixture.report.pages().size(), 4);
        QCOMPARE(printedPages(pdf.file, fixture.report.pages()), QList<int>({1, 2, 3, 4}));
    }

    // Without a template the print says so in the program's words and asks nothing; without rows
    // the dialog is shown. Either way nothing is printed and nothing fails.
    void withoutPagesNothingIsPrinted_data()
    {
        QTest::addColumn<QStringList>("payers");
        QTest::addColumn<QString>("templateFile");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<int>("asked");
        const QStringList noTemplate{QStringLiteral("没有模板")};
        QTest::newRow("no template loaded") << QStringList{QStringLiteral("长沙市财政局")} << QString() << noTemplate << 0;
        QTest::newRow("template file missing") << QStringList{QStringLiteral("长沙市财政局")} << QStringLiteral("none.rmf") << noTemplate << 0;
        QTest::newRow("no rows") << QStringList() << QStringLiteral("form.rmf") << QStringList() << 1;
    }
    void withoutPagesNothingIsPrinted()
    {
        QFETCH(QStringList, payers);
        QFETCH(QString, templateFile);
        ReportFixture fixture(payers);
        Report report(fixture.data);
        report.setNoTemplateMessage(QStringLiteral("没有模板"));
        if (!templateFile.isEmpty())
            report.LoadFromFile(fixture.path(templateFile));
        PdfPrintDialog pdf{fixture.path(QStringLiteral("out.pdf"))};
        PrintDialogScope scope(pdf.dialog());
        shell::Script script;

        report.PrintWithDialog(nullptr);

        QTEST(script.texts(), "said");
        QTEST(pdf.asked, "asked");
        QVERIFY(report.pages().isEmpty());
        QVERIFY(!QFile::exists(pdf.file));
    }

    // The page range, the copies and their collation as chosen in the dialog.
    void rangeAndCopiesAreHonoured_data()
    {
        QTest::addColumn<QString>("ranges");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QList<int>>("printed");
        QTest::newRow("all pages") << "" << 1 << false << QList<int>{1, 2, 3};
        QTest::newRow("pages 2 to 3") << "2-3" << 1 << false << QList<int>{2, 3};
        QTest::newRow("pages 1 and 3") << "1,3" << 1 << false << QList<int>{1, 3};
        QTest::newRow("range past the last page") << "3-9" << 1 << false << QList<int>{3};
        QTest::newRow("two copies, not collated") << "1-2" << 2 << false << QList<int>{1, 1, 2, 2};
        QTest::newRow("two copies, collated") << "1-2" << 2 << true << QList<int>{1, 2, 1, 2};
        QTest::newRow("three copies of all pages") << "" << 3 << true << QList<int>{1, 2, 3, 1, 2, 3, 1, 2, 3};
    }
    void rangeAndCopiesAreHonoured()
    {
        QFETCH(QString, ranges);
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(QList<int>, printed);
        ReportFixture fixture;
        PdfPrintDialog pdf{fixture.path(QStringLiteral("out.pdf"))};
        pdf.choose = [&](QPrinter& printer) {
            if (!ranges.isEmpty()) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setPageRanges(QPageRanges::fromString(ranges));
            }
            printer.setCopyCount(copies);
            printer.setCollateCopies(collate);
        };
        PrintDialogScope scope(pdf.dialog());

        fixture.report.PrintWithDialog(nullptr);

        QVERIFY(pdfIsSound(pdf.file));
        QCOMPARE(printedPages(pdf.file, fixture.report.pages()), printed);
    }

    void theDialogStartsWithCollationOff()
    {
        ReportFixture fixture;
        std::optional<bool> collate;
        PrintDialogScope scope([&](QPrinter& printer, QWidget*) {
            collate = printer.collateCopies();
            return false;
        });
        fixture.report.PrintWithDialog(nullptr);
        QCOMPARE(collate, std::optional<bool>(false));
    }

    // A printer that cannot start ends the print with an error naming it; nothing is left behind.
    void aPrinterFaultIsAnError()
    {
        ReportFixture fixture;
        PdfPrintDialog pdf{fixture.path(QStringLiteral("missing folder/out.pdf"))};
        PrintDialogScope scope(pdf.dialog());
        QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
        try {
            fixture.report.PrintWithDialog(nullptr);
            QFAIL("printing into a missing folder did not fail");
        } catch (const Exception& error) {
            QVERIFY2(error.message().contains(pdf.file), qPrintable(error.message()));
        }
        QVERIFY(!QFile::exists(pdf.file));
    }

    // The paper chosen in the page setup holds for every later print of the report in place of the
    // template's: here the lying form goes on upright A5 paper, at its true size, cut at the edge.
    void thePageSetupIsKeptForLaterPrints()
    {
        ReportFixture fixture;
        whenModal([](QWidget* dialog) { choosePaper(dialog, QStringLiteral("A5"), QStringLiteral("portrait")); });
        fixture.report.printer().pageSetup(nullptr, fixture.report.reportTemplate().pageSize);

        PdfPrintDialog pdf{fixture.path(QStringLiteral("out.pdf"))};
        PrintDialogScope scope(pdf.dialog());
        for (int print = 0; print < 2; ++print) {
            QFile::remove(pdf.file);
            fixture.report.PrintWithDialog(nullptr);
            QVERIFY(firstSheetShows(pdf.file, QSizeF(419.53, 595.28), fixture.report.pages().first()));
        }
    }

    // Cancelling the page setup keeps the layout that printing had.
    void aCancelledPageSetupChangesNothing()
    {
        ReportFixture fixture;
        whenModal([](QWidget* dialog) {
            dialog->findChild<QRadioButton*>(QStringLiteral("portrait"))->click();
            dialog->close();
        });
        fixture.report.printer().pageSetup(nullptr, fixture.report.reportTemplate().pageSize);

        PdfPrintDialog pdf{fixture.path(QStringLiteral("out.pdf"))};
        PrintDialogScope scope(pdf.dialog());
        fixture.report.PrintWithDialog(nullptr);
        QVERIFY(sameSize(pdfInfo(pdf.file).pageSize, QSizeF(595.28, 396.85)));
    }

    // The page setup is kept for the user between runs: a report made later, as by the next run of
    // the program, prints on the paper chosen, and its margins move the page without shrinking it.
    void thePageSetupIsKeptBetweenRuns()
    {
        ReportFixture fixture;
        whenModal([](QWidget* dialog) { choosePaper(dialog, QStringLiteral("A5"), QStringLiteral("portrait")); });
        fixture.report.printer().pageSetup(nullptr, fixture.report.reportTemplate().pageSize);
        QVERIFY(keptPageSetupFile().startsWith(fixture.path(QStringLiteral("config/"))));
        QVERIFY(QFile::exists(keptPageSetupFile()));

        PdfPrintDialog pdf{fixture.path(QStringLiteral("out.pdf"))};
        PrintDialogScope scope(pdf.dialog());
        {
            Report nextRun(fixture.data);
            nextRun.LoadFromFile(fixture.templateFile);
            nextRun.PrintWithDialog(nullptr);
            QVERIFY(firstSheetShows(pdf.file, QSizeF(419.53, 595.28), nextRun.pages().first()));
        }

        QPageLayout shifted(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 10, 5, 5), QPageLayout::Millimeter);
        keepPageSetup({QString(), shifted});
        QCOMPARE(keptPageSetup()->layout.margins(QPageLayout::Millimeter), QMarginsF(20, 10, 5, 5));
        Report nextRun(fixture.data);
        nextRun.LoadFromFile(fixture.templateFile);
        QFile::remove(pdf.file);
        nextRun.PrintWithDialog(nullptr);
        QVERIFY(sameSize(pdfInfo(pdf.file).pageSize, QSizeF(595.28, 841.89)));
        const QImage printed = renderPdfPage(pdf.file, 1, kDpi);
        const QRect page = areaAt(QRect(200, 100, 2100, 1400), kDpi);
        QVERIFY(showTheSame(printed.copy(page.intersected(printed.rect())), paperImage(nextRun.pages().first(), kDpi)));
        QCOMPARE(inkShare(printed, QRect(0, 0, page.left() - 2, printed.height())), 0.0);
    }

    // 页面设置 opens on what was kept, in a later run too: the paper (a size the printer does not list
    // as Custom with its width and height), the orientation and the margins, though the desktop's
    // dialog opens on the printer's default paper; OK without a change keeps them as they were.
    void thePageSetupOpensOnWhatWasKept_data()
    {
        QTest::addColumn<QPageLayout>("kept");
        QTest::addColumn<QString>("shown"); // paper, width x height as the page lies, orientation, margins
        QTest::newRow("A5 upright") << QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(3, 4, 5, 6),
                                                   QPageLayout::Millimeter)
                                    << "A5 148 x 210 portrait 3 4 5 6";
        QPageLayout custom = pageLayoutFor(QSize(2410, 1400));
        custom.setUnits(QPageLayout::Millimeter);
        custom.setMargins(QMarginsF(15, 10, 0, 0));
        QTest::newRow("custom 241 x 140 mm lying") << custom << "Custom 241 x 140 landscape 15 10 0 0";
    }
    void thePageSetupOpensOnWhatWasKept()
    {
        QFETCH(QPageLayout, kept);
        QFETCH(QString, shown);
        ReportFixture fixture;
        keepPageSetup({QPrinter().printerName(), kept}); // the default printer, as the dialog keeps it
        const QByteArray keptFile = readBytes(keptPageSetupFile());
        for (int opening = 0; opening < 2; ++opening) {
            Report run(fixture.data);
            run.LoadFromFile(fixture.templateFile);
            QString seen;
            whenModal([&seen](QWidget* dialog) {
                const auto value = [dialog](const char* name) {
                    return QString::number(dialog->findChild<QDoubleSpinBox*>(QLatin1String(name))->value());
                };
                seen = QStringLiteral("%1 %2 x %3 %4 %5 %6 %7 %8")
                           .arg(dialog->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"))->currentText(), value("pageWidth"),
                                value("pageHeight"),
                                dialog->findChild<QRadioButton*>(QStringLiteral("landscape"))->isChecked() ? "landscape" : "portrait",
                                value("leftMargin"), value("topMargin"), value("rightMargin"), value("bottomMargin"));
                static_cast<QDialog*>(dialog)->accept();
            });
            run.printer().pageSetup(nullptr, run.reportTemplate().pageSize);
            QCOMPARE(seen, shown);
            QCOMPARE(readBytes(keptPageSetupFile()), keptFile);
        }
    }

    // A kept printer that no longer exists gives way to the default printer without a message; the
    // kept paper still holds. A kept file that holds no paper is passed over.
    void aKeptPrinterThatIsGoneGivesWayToTheDefault_data()
    {
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<QSizeF>("points");
        QTest::newRow("printer gone") << QByteArray("[PageSetup]\nPrinter=GonePrinter\nPaper=A5\nPaperWidth=148\nPaperHeight=210\n"
                                                     "Orientation=portrait\nMargins=0,0,0,0\n")
                                       << QSizeF(419.53, 595.28);
        QTest::newRow("no paper") << QByteArray("[PageSetup]\nPrinter=GonePrinter\nPaper=\nPaperWidth=nan\nPaperHeight=210\n"
                                                 "Orientation=portrait\nMargins=0,0,0,0\n")
                                   << QSizeF(595.28, 396.85);
    }
    void aKeptPrinterThatIsGoneGivesWayToTheDefault()
    {
        QFETCH(QByteArray, kept);
        QFETCH(QSizeF, points);
        ReportFixture fixture;
        QDir().mkpath(QFileInfo(keptPageSetupFile()).path());
        QVERIFY(writeBytes(keptPageSetupFile(), kept));
        shell::Script script;

        QCOMPARE(fixture.report.printer().printer().printerName(), QPrinter().printerName());
        PdfPrintDialog pdf{fixture.path(QStringLiteral("out.pdf"))};
        PrintDialogScope scope(pdf.dialog());
        fixture.report.PrintWithDialog(nullptr);
        QVERIFY(script.boxes().isEmpty());
        QVERIFY(firstSheetShows(pdf.file, points, fixture.report.pages().first()));
    }
};

QTEST_MAIN(TestReportPrint)
#include "tst_reportprint.moc"
