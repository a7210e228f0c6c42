#pragma once

#include "ReportPages.h"

#include <QPageLayout>
#include <QPrinter>
#include <functional>
#include <optional>

class QWidget;

// The print dialog as printing asks it: the operator picks the printer, the page range, the copies
// and their collation on the printer; false when the dialog was cancelled.
using PrintDialog = std::function<bool(QPrinter& printer, QWidget* owner)>;

// The desktop's print dialog: printer, page range (no choice of the current page), copies, collate.
bool showPrintDialog(QPrinter& printer, QWidget* owner);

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

// The printer a report prints on for the whole run. It keeps the page layout that the operator
// chose in the page setup, which then holds for every later print in place of the pages' own size.
class ReportPrinter
{
public:
    ReportPrinter();

    // The page setup on the printer, showing the layout that printing pages of the size would use.
    void pageSetup(QWidget* owner, QSize pageSize);

    // Lays the printer out for pages of the size and asks the print dialog; after OK the layout is
    // laid again, as the operator may have picked another printer. False when cancelled.
    bool choose(QWidget* owner, QSize pageSize);

    // Prints the pages in the chosen range, as many copies as chosen, each page at its true size
    // from the paper's corner: never scaled to fit. Raises Exception when the printer cannot print.
    // No pages: nothing is printed.
    void print(const QList<ReportPage>& pages);

    QPrinter& printer() { return m_printer; }

private:
    void layOut(QSize pageSize);

    QPrinter m_printer;
    std::optional<QPageLayout> m_chosenLayout;
};
