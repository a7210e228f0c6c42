#pragma once

#include "ReportPages.h"

#include <QPageLayout>
#include <QPrinter>
#include <functional>
#include <optional>

class QWidget;

// The print dialog as printing asks it: the operator picks the printer, the page range, the copies
// and their collation on the printer. It opens on the layout for this print (paper, orientation,
// margins) and leaves in it the one the operator chose there, if any; the printer is laid out with
// it afterwards, whichever printer was picked. False when the dialog was cancelled.
using PrintDialog = std::function<bool(QPrinter& printer, QPageLayout& layout, QWidget* owner)>;

// The desktop's print dialog: printer, its properties (属性), page range (no choice of the current
// page), copies, collate. The properties of every printer open on the layout; the default paper
// that the dialog itself puts on the printer never replaces it. Only a layout that the operator
// accepts in the printer's properties does.
bool showPrintDialog(QPrinter& printer, QPageLayout& layout, QWidget* owner);

// Puts another print dialog in place of the desktop's for the life of this object, so that a test
// can point the printer at a file and answer for the operator.
class PrintDialogScope
{
public:
    explicit PrintDialogScope(PrintDialog dialog);
    ~PrintDialogScope();
    PrintDialogScope(const PrintDialogScope&) = delete;
    PrintDialogScope& operator=(const PrintDialogScope&) = delete;

private:
    PrintDialog m_previous;
};

// The printer a report prints on. Without a page setup it prints each page on paper of the page's
// own size, without margins. The printer and the page layout that the operator chose in the page
// setup (paper, orientation, margins) hold in its place for every later print, in this run and,
// kept in the user's configuration folder, in the runs that follow; a kept printer that no longer
// exists gives way to the default printer, without a message.
class ReportPrinter
{
public:
    ReportPrinter();

    // The page setup on the printer, opening on the layout that printing pages of the size would
    // use (the kept one, or the page's own paper). OK keeps the choice. Raises EInOutError when it cannot be kept for the next runs; it still
    // holds for this one.
    void pageSetup(QWidget* owner, QSize pageSize);

    // Asks the print dialog, then lays the printer that was picked out for pages of the size. The
    // paper, orientation and margins that the operator accepted in the dialog are used for this
    // print; the next one is laid out again. False when cancelled.
    bool choose(QWidget* owner, QSize pageSize);

    // Prints the pages in the chosen range, as many copies as chosen, each page at its true size
    // from the corner of the layout's margins (the paper's corner without margins): never scaled to
    // fit; what lies beyond the paper is cut. Raises Exception when the printer cannot print.
    // No pages: nothing is printed.
    void print(const QList<ReportPage>& pages);

    // The print dialog for these pages, then the print: choose() and print() in one.
    void printWithDialog(QWidget* owner, const QList<ReportPage>& pages);

    QPrinter& printer() { return m_printer; }
    // The title of the print jobs, as the print queue shows it.
    void setJobTitle(const QString& title) { m_printer.setDocName(title); }

private:
    // The layout for pages of the size: the page setup's, else the page's own paper without margins;
    // none for no size.
    QPageLayout layoutFor(QSize pageSize) const;
    // Qt carries a layout to another printer only as near as that printer's own papers, so the
    // printer that prints is laid out with it once more after the dialog has picked it.
    void layOut(const QPageLayout& layout);

    QPrinter m_printer;
    std::optional<QPageLayout> m_chosenLayout;
};
