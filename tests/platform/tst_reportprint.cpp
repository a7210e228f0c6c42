#include "KeptPageSetup.h"
#include "PaperChoice.h"
#include "reportfixture.h"
#include "shell.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPushButton>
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

// True when the file's first sheet shows the page at its true size from the corner (0.1 mm), with
// nothing printed left of it or above it.
bool sheetShowsFrom(const QString& file, QPoint corner, const ReportPage& page)
{
    const QImage printed = renderPdfPage(file, 1, kDpi);
    const QRect area = areaAt(QRect(corner, page.size()), kDpi).intersected(printed.rect());
    return showTheSame(printed.copy(area), paperImage(page, kDpi))
        && inkShare(printed, QRect(0, 0, qMax(1, area.left() - 2), printed.height())) == 0
        && inkShare(printed, QRect(0, 0, printed.width(), qMax(1, area.top() - 2))) == 0;
}

// The fixture's form paper, 210 x 140 mm lying, with margins in millimetres.
QPageLayout formPaper(const QMarginsF& margins)
{
    QPageLayout layout = pageLayoutFor(ReportFixture::kFormSize);
    layout.setUnits(QPageLayout::Millimeter);
    layout.setMargins(margins);
    return layout;
}

// What Qt's page setup fields show: the paper, its width x height as the page lies, the
// orientation, the margins and their unit.
QString shownLayout(QWidget* pageSetup)
{
    const auto field = [pageSetup](const char* name) { return pageSetup->findChild<QDoubleSpinBox*>(QLatin1String(name)); };
    const auto value = [&](const char* name) { return QString::number(field(name)->value()); };
    const bool lying = pageSetup->findChild<QRadioButton*>(QStringLiteral("landscape"))->isChecked();
    return QStringLiteral("%1 %2 x %3 %4 %5 %6 %7 %8 %9")
        .arg(pageSetup->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"))->currentText(), value("pageWidth"), value("pageHeight"),
             lying ? QStringLiteral("landscape") : QStringLiteral("portrait"), value("leftMargin"), value("topMargin"),
             value("rightMargin"), value("bottomMargin"), field("leftMargin")->suffix());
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

    // A layout that the print dialog leaves is used for that print, its margins moving the page from
    // the paper's corner, also where the dialog left the printer drawing within the margins; the next
    // print goes back to the form's paper.
    void aLayoutChosenInTheDialogIsUsedForThatPrint()
    {
        ReportFixture fixture;
        PdfPrintDialog pdf{fixture.path(QStringLiteral("out.pdf"))};
        pdf.choose = [](QPrinter& printer) { printer.setFullPage(false); };
        pdf.chosenLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 10, 20, 20),
                                       QPageLayout::Millimeter);
        PrintDialogScope scope(pdf.dialog());

        fixture.report.PrintWithDialog(nullptr);
        QVERIFY(sameSize(pdfInfo(pdf.file).pageSize, QSizeF(595.28, 841.89)));
        QVERIFY(sheetShowsFrom(pdf.file, QPoint(200, 100), fixture.report.pages().first()));

        pdf.choose = nullptr;
        pdf.chosenLayout.reset();
        QFile::remove(pdf.file);
        fixture.report.PrintWithDialog(nullptr);
        QVERIFY(firstSheetShows(pdf.file, QSizeF(595.28, 396.85), fixture.report.pages().first()));
    }

    // The desktop's own print dialog, printing into a file: its printer properties (属性) open on the
    // layout printing has (the kept one, else the form's own paper), in millimetres whatever the
    // locale measures in, and again so when opened after Cancel there. The paper and the margins
    // accepted there hold for that print, moving the page without scaling it; Cancel keeps the layout.
    void marginsAcceptedInThePrintDialogHoldForThatPrint_data()
    {
        QTest::addColumn<QPageLayout>("kept");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("picked"); // the paper picked in the properties
        QTest::addColumn<QList<double>>("typed"); // the margins typed there, in mm
        // Each opening of the properties: "ok" or "cancel" after the paper and margins, "untouched"
        // for OK without a change.
        QTest::addColumn<QStringList>("openings");
        QTest::addColumn<QSizeF>("points"); // the printed paper
        QTest::addColumn<QPoint>("margins"); // left and top, in 0.1 mm

        const QPageLayout kept = formPaper(QMarginsF(15, 10, 0, 0));
        const QList<double> typed{12.7, 25.4, 0, 0};
        const QList<double> none;
        const QString zh = QStringLiteral("zh_CN");
        const QSizeF form(595.28, 396.85);
        const QSizeF a5(595.28, 419.53); // lying, as the form lies
        const QStringList ok{QStringLiteral("ok")};
        QTest::newRow("properties not opened") << kept << zh << QString() << none << QStringList() << form << QPoint(150, 100);
        QTest::newRow("margins typed, form's paper") << QPageLayout() << zh << QString() << typed << ok << form << QPoint(127, 254);
        QTest::newRow("margins typed over kept ones") << kept << zh << QString() << QList<double>{5, 20, 3, 3} << ok << form
                                                      << QPoint(50, 200);
        QTest::newRow("A5 picked, margins typed") << QPageLayout() << zh << "A5" << typed << ok << a5 << QPoint(127, 254);
        QTest::newRow("A5 picked, kept margins stay") << kept << zh << "A5" << none << ok << a5 << QPoint(150, 100);
        QTest::newRow("margins typed where the locale measures in inches")
            << QPageLayout() << QStringLiteral("en_US") << QString() << typed << ok << form << QPoint(127, 254);
        QTest::newRow("A5 and margins cancelled") << kept << zh << "A5" << typed << QStringList{QStringLiteral("cancel")} << form
                                                  << QPoint(150, 100);
        QTest::newRow("cancelled, then OK untouched")
            << kept << zh << "A5" << typed << QStringList{QStringLiteral("cancel"), QStringLiteral("untouched")} << form
            << QPoint(150, 100);
    }
    void marginsAcceptedInThePrintDialogHoldForThatPrint()
    {
        QFETCH(QPageLayout, kept);
        QFETCH(QString, locale);
        QFETCH(QString, picked);
        QFETCH(QList<double>, typed);
        QFETCH(QStringList, openings);
        QFETCH(QSizeF, points);
        QFETCH(QPoint, margins);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const auto localeBack = qScopeGuard([before] { QLocale::setDefault(before); });
        ReportFixture fixture;
        if (kept.isValid())
            keepPageSetup({QString(), kept});
        const QMarginsF laid = kept.margins(QPageLayout::Millimeter);
        const QString shown = QStringLiteral("Custom 210 x 140 landscape %1 %2 %3 %4 mm")
                                  .arg(laid.left()).arg(laid.top()).arg(laid.right()).arg(laid.bottom());
        QList<PropertiesStep> steps;
        for (const QString& opening : openings)
            steps << [=](QDialog& properties) {
                QCOMPARE(shownLayout(&properties), shown);
                if (opening == QLatin1String("untouched"))
                    return;
                if (!picked.isEmpty())
                    pickPaper(&properties, picked);
                if (!typed.isEmpty())
                    typeMargins(&properties, typed);
                if (opening == QLatin1String("cancel"))
                    properties.reject();
            };
        const QString file = fixture.path(QStringLiteral("out.pdf"));
        answerPrintDialog(QString(), file, steps);

        fixture.report.PrintWithDialog(nullptr);

        const QSizeF printed = pdfInfo(file).pageSize;
        QVERIFY2(sameSize(printed, points), qPrintable(QStringLiteral("%1 x %2 pt").arg(printed.width()).arg(printed.height())));
        QVERIFY(sheetShowsFrom(file, margins, fixture.report.pages().first()));
    }

    // Every widget of Qt's dialogs that the paper choice finds by its name is there, of the kind it
    // is taken for: in the print dialog, in its printer properties and in the page setup dialog. A
    // Qt that names one otherwise fails here. A widget without them lacks every one.
    void everyWidgetLookedUpIsInQtsDialogs()
    {
        QPrinter printer;
        QPrintDialog dialog(&printer);
        QCOMPARE(missingPrintDialogParts(&dialog), QStringList());
        QStringList inProperties{QStringLiteral("not opened")};
        whenModal([&inProperties](QWidget* properties) {
            inProperties = missingPageSetupParts(properties);
            properties->close();
        });
        dialog.findChild<QPushButton*>(QStringLiteral("properties"))->click();
        QCOMPARE(inProperties, QStringList());
        QPageSetupDialog pageSetup(&printer);
        QCOMPARE(missingPageSetupParts(&pageSetup), QStringList());

        QWidget bare;
        QCOMPARE(missingPrintDialogParts(&bare), QStringList{QStringLiteral("printers")});
        const QStringList lacking = missingPageSetupParts(&bare);
        QCOMPARE(lacking.size(), 10);
        QVERIFY(lacking.contains(QStringLiteral("pageSizeCombo")) && lacking.contains(QStringLiteral("leftMargin")));
    }

    // Where the print dialog lacks a widget that the paper choice looks up, as under a Qt that names
    // it otherwise, the job still goes out on the kept paper and margins, whatever the operator did
    // in the printer properties, and a warning names the widget.
    void aWidgetNotFoundLeavesTheKeptPaper_data()
    {
        QTest::addColumn<QString>("lost");
        for (const char* name : {"printers", "pageSizeCombo", "unitCombo", "leftMargin", "landscape"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void aWidgetNotFoundLeavesTheKeptPaper()
    {
        QFETCH(QString, lost);
        ReportFixture fixture;
        const QPageLayout kept = formPaper(QMarginsF(15, 10, 0, 0));
        keepPageSetup({QString(), kept});
        LostDialogPartScope scope(lost);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has no widget named %1,").arg(lost)));
        const QString file = fixture.path(QStringLiteral("out.pdf"));
        answerPrintDialog(QString(), file, {[](QDialog& properties) {
                              pickPaper(&properties, QStringLiteral("A5"));
                              typeMargins(&properties, {12.7, 25.4, 0, 0});
                          }});

        fixture.report.PrintWithDialog(nullptr);

        QVERIFY(sameSize(pdfInfo(file).pageSize, QSizeF(595.28, 396.85)));
        QVERIFY(sheetShowsFrom(file, QPoint(150, 100), fixture.report.pages().first()));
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
        PrintDialogScope scope([&](QPrinter& printer, QPageLayout&, QWidget*) {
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
        setUpOnPdfPrinter(fixture.report);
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
        setUpOnPdfPrinter(fixture.report);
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
        QVERIFY(sheetShowsFrom(pdf.file, QPoint(200, 100), nextRun.pages().first()));
    }

    // 页面设置 opens on what was kept, in a later run too: the paper (a size the printer does not list
    // as Custom with its width and height), the orientation and the margins, though the desktop's
    // dialog opens on a paper of its list; OK without a change keeps them as they were.
    void thePageSetupOpensOnWhatWasKept_data()
    {
        QTest::addColumn<QPageLayout>("kept");
        QTest::addColumn<QString>("shown"); // as shownLayout() reads the fields
        QTest::newRow("A5 upright") << QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(3, 4, 5, 6),
                                                   QPageLayout::Millimeter)
                                    << "A5 148 x 210 portrait 3 4 5 6 mm";
        QPageLayout custom = pageLayoutFor(QSize(2410, 1400));
        custom.setUnits(QPageLayout::Millimeter);
        custom.setMargins(QMarginsF(15, 10, 0, 0));
        QTest::newRow("custom 241 x 140 mm lying") << custom << "Custom 241 x 140 landscape 15 10 0 0 mm";
    }
    void thePageSetupOpensOnWhatWasKept()
    {
        QFETCH(QPageLayout, kept);
        QFETCH(QString, shown);
        ReportFixture fixture;
        keepPageSetup({QString(), kept}); // the PDF printer, which keeps no name
        const QByteArray keptFile = readBytes(keptPageSetupFile());
        for (int opening = 0; opening < 2; ++opening) {
            Report run(fixture.data);
            run.LoadFromFile(fixture.templateFile);
            setUpOnPdfPrinter(run);
            QString seen;
            whenModal([&seen](QWidget* dialog) {
                seen = shownLayout(dialog);
                static_cast<QDialog*>(dialog)->accept();
            });
            run.printer().pageSetup(nullptr, run.reportTemplate().pageSize);
            QCOMPARE(seen, shown);
            QCOMPARE(readBytes(keptPageSetupFile()), keptFile);
        }
    }

    // The page setup shows the layout also where the printer holds another paper and orientation, as
    // a printer holds what it could not take of the layout: OK without a change puts the layout
    // itself on the printer.
    void aLayoutShownOverAnotherOneIsTakenWhole_data()
    {
        QTest::addColumn<QPageLayout>("held");
        QTest::addColumn<QPageLayout>("shown");
        QPageLayout custom = pageLayoutFor(QSize(2410, 1400));
        custom.setUnits(QPageLayout::Millimeter);
        custom.setMargins(QMarginsF(15, 10, 0, 0));
        QTest::newRow("lying 241 x 140 mm over upright A4")
            << marginlessLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait) << custom;
        QTest::newRow("upright A5 over the lying form paper")
            << formPaper(QMarginsF()) << QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(3, 4, 5, 6),
                                                     QPageLayout::Millimeter);
    }
    void aLayoutShownOverAnotherOneIsTakenWhole()
    {
        QFETCH(QPageLayout, held);
        QFETCH(QPageLayout, shown);
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setFullPage(true);
        QVERIFY(printer.setPageLayout(held));
        QPageSetupDialog dialog(&printer);
        QVERIFY(showPageLayout(&dialog, shown));
        whenModal([](QWidget* opened) { static_cast<QDialog*>(opened)->accept(); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));

        const QPageLayout taken = printer.pageLayout();
        QCOMPARE(taken.orientation(), shown.orientation());
        QCOMPARE(taken.fullRect(QPageLayout::Millimeter).size().toSize(), shown.fullRect(QPageLayout::Millimeter).size().toSize());
        QCOMPARE(taken.margins(QPageLayout::Millimeter), shown.margins(QPageLayout::Millimeter));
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
