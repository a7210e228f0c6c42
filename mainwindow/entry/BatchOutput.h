#pragma once

#include <QString>
#include <functional>

class EntryPage;
class QWidget;

// Batch print and batch PDF over the document list qwycx. Each listed form goes through the entry
// page as the operator would take it: a new document, the row loaded into the page, the page's
// form added to the print buffer ("print2"). A closed or empty list ends either of them at once,
// silently. A refusal or an error at one form ends the batch there: no preview, no PDF; the list
// then stands on that form. A list that is closed, read anew or changed while the batch runs ends
// it silently at the next form, with no preview and no PDF. Otherwise the list goes back to its
// first row, and the entry page shows the last listed form. While a batch runs, the windows on
// screen repaint but take no input.

// What a batch tells of its walk through the list.
struct BatchProgress
{
    // Before each listed form: its place in the list (1 for the first), the number of forms listed
    // and the form's number xh.
    std::function<void(int place, int count, const QString& xh)> step;
    // The walk has ended, at its end or at an error.
    std::function<void()> done;
};

// 批量打印: the print buffer emptied once and given every listed form in list order, then one
// preview of them all.
void BatchPrint(EntryPage& entry, QWidget* owner, const BatchProgress& progress);

// 批量生成PDF: every listed form laid out alone and exported as page images into Exportone; the
// first page of each, in list order, becomes one page of the PDF "批量生成PDF_<today>.PDF" in
// Exportpdf, which replaces one of the same day, and the folder opens in the file manager.
void BatchPdf(EntryPage& entry, const BatchProgress& progress);
