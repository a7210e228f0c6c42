#include "ReportPrinter.h"

#include "KeptPageSetup.h"
#include "PaperChoice.h"
#include "Report.h"
#include "shell.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>

namespace {

PrintDialog& currentPrintDialog()
{
    static PrintDialog dialog = showPrintDialog;
    return dialog;
}

[[noreturn]] void printerFault(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        throw Exception(QStringLiteral("Printing failed: cannot write the file \"%1\"").arg(printer.outputFileName()));
    if (printer.printerName().isEmpty())
        throw Exception(QStringLiteral("There is no default printer currently selected"));
    throw Exception(QStringLiteral("Printing failed: the printer \"%1\" is not ready").arg(printer.printerName()));
}

// The numbers of the pages to print (1 for the first), in the order they go to the printer: the
// chosen range, each copy made here unless the printer makes its copies itself, whole sets of the
// range one after another when collated, each page's copies together when not.
QList<int> printOrder(const QPrinter& printer, int pageCount)
{
    const QPageRanges ranges = printer.pageRanges();
    const bool ranged = printer.printRange() == QPrinter::PageRange && !ranges.isEmpty();
    QList<int> chosen;
    for (int number = 1; number <= pageCount; ++number)
        if (!ranged || ranges.contains(number))
            chosen.append(number);

    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    QList<int> order;
    if (printer.collateCopies()) {
        for (int copy = 0; copy < copies; ++copy)
            order += chosen;
    } else {
        for (int number : chosen)
            order.insert(order.size(), copies, number);
    }
    return order;
}

// Where a page of the size (0.1 mm) lies on the paper, in the printer's pixels: at its true size,
// from the corner of the layout's margins (the paper's corner when there are none). The printer
// draws on the full page, so the margins move the page and never shrink it.
QRect pageOnPaper(const QPrinter& printer, QSize pageSize)
{
    const int dpi = printer.resolution();
    const QMargins margins = printer.pageLayout().marginsPixels(dpi);
    return QRect(QPoint(margins.left(), margins.top()), pagePixels(pageSize, dpi));
}

}

bool showPrintDialog(QPrinter& printer, QPageLayout& layout, QWidget* owner)
{
    QPrintDialog dialog(&printer, owner);
    // PrintShowPageSize shows the button of the printer properties (属性).
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                      | QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
    PaperChoice paper(dialog, layout);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // OK puts the paper of the printer's properties on the printer: the printer's default paper
    // unless the operator chose one there.
    if (paper.chosen())
        layout = printer.pageLayout();
    return true;
}

PrintDialogScope::PrintDialogScope(PrintDialog dialog) : m_previous(std::exchange(currentPrintDialog(), std::move(dialog))) {}

PrintDialogScope::~PrintDialogScope()
{
    currentPrintDialog() = std::move(m_previous);
}

ReportPrinter::ReportPrinter() : m_printer(QPrinter::HighResolution)
{
    m_printer.setFullPage(true);
    m_printer.setCollateCopies(false);
    if (const std::optional<KeptPageSetup> kept = keptPageSetup()) {
        if (!kept->printerName.isEmpty() && QPrinterInfo::availablePrinterNames().contains(kept->printerName))
            m_printer.setPrinterName(kept->printerName);
        m_chosenLayout = kept->layout;
    }
}

QPageLayout ReportPrinter::layoutFor(QSize pageSize) const
{
    if (m_chosenLayout)
        return *m_chosenLayout;
    return pageSize.isEmpty() ? QPageLayout() : pageLayoutFor(pageSize);
}

void ReportPrinter::layOut(const QPageLayout& layout)
{
    if (layout.isValid())
        m_printer.setPageLayout(layout);
    m_printer.setFullPage(true);
}

void ReportPrinter::pageSetup(QWidget* owner, QSize pageSize)
{
    // The printer may hold less of the layout than it is, where its own papers or margins fall short:
    // the dialog opens on the layout itself.
    const QPageLayout laid = layoutFor(pageSize);
    layOut(laid);
    QPageSetupDialog dialog(&m_printer, owner);
    showPageLayout(&dialog, laid);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_chosenLayout = m_printer.pageLayout();
    keepPageSetup({m_printer.outputFormat() == QPrinter::NativeFormat ? m_printer.printerName() : QString(), *m_chosenLayout});
}

bool ReportPrinter::choose(QWidget* owner, QSize pageSize)
{
    QPageLayout layout = layoutFor(pageSize);
    layOut(layout);
    if (!currentPrintDialog()(m_printer, layout, owner))
        return false;
    // The layout that the dialog leaves, margins too, holds for this print, drawn on the full page.
    layOut(layout);
    return true;
}

void ReportPrinter::printWithDialog(QWidget* owner, const QList<ReportPage>& pages)
{
    if (!pages.isEmpty() && choose(owner, pages.first().size()))
        print(pages);
}

void ReportPrinter::print(const QList<ReportPage>& pages)
{
    const QList<int> order = printOrder(m_printer, int(pages.size()));
    if (order.isEmpty())
        return;
    QPainter painter;
    if (!painter.begin(&m_printer))
        printerFault(m_printer);
    for (qsizetype sheet = 0; sheet < order.size(); ++sheet) {
        if (sheet > 0 && !m_printer.newPage())
            printerFault(m_printer);
        const ReportPage& page = pages[order[sheet] - 1];
        paintPage(painter, page, pageOnPaper(m_printer, page.size()), PaintTarget::Paper);
    }
    if (!painter.end())
        printerFault(m_printer);
}

ReportPrinter& Report::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<ReportPrinter>();
    return *m_printer;
}

void Report::setJobTitle(const QString& title) { printer().setJobTitle(title); }

void Report::PrintWithDialog(QWidget* owner)
{
    // A print without a template would send nothing to the printer after the operator's OK.
    if (!m_loaded) {
        shell::showMessage(m_noTemplateMessage);
        return;
    }
    if (!printer().choose(owner, m_template.pageSize))
        return;
    PrepareReport();
    printer().print(m_pages);
}
