#include "BatchOutput.h"

#include "DataMod.h"
#include "EntryPage.h"
#include "PdfExport.h"
#include "PrintBufferRow.h"
#include "Report.h"
#include "ReportOutput.h"
#include "environment.h"
#include "rtl.h"

#include <QScopeGuard>

namespace {

bool listed(const Query& qwycx) { return qwycx.active() && qwycx.recordCount() > 0; }

// Runs the step for every row of the list, from the first, with the row current and its place
// told first; then the list goes back to its first row.
template <class Step>
void forEachListed(Query& qwycx, const BatchProgress& progress, Step step)
{
    const auto walked = qScopeGuard([&progress] { progress.done(); });
    int place = 0;
    for (qwycx.first(); !qwycx.eof(); qwycx.next()) {
        const QString xh = qwycx.fieldByName(QStringLiteral("xh")).asString();
        progress.step(++place, qwycx.recordCount(), xh);
        step(xh);
    }
    qwycx.first();
}

// The listed form on the page, added to the print buffer.
void loadAndAppend(EntryPage& entry)
{
    entry.BitBtn1Click();
    entry.LoadDocumentToEntry();
    entry.print2Click();
}

}

void BatchPrint(EntryPage& entry, QWidget* owner, const BatchProgress& progress)
{
    Query& qwycx = DemoDM->qwycx;
    if (!listed(qwycx))
        return;
    EmptyPrintBuffer();
    forEachListed(qwycx, progress, [&entry](const QString&) { loadAndAppend(entry); });
    Report& report = entry.rmkdst();
    LoadTemplate(report);
    report.ShowReport(owner);
}

void BatchPdf(EntryPage& entry, const BatchProgress& progress)
{
    Query& qwycx = DemoDM->qwycx;
    if (!listed(qwycx))
        return;
    PrepareExportFolders(entry.lbfiles2);
    entry.ImageEnMView4.clear();
    int n = 0;
    forEachListed(qwycx, progress, [&](const QString& xh) {
        EmptyPrintBuffer();
        DeletePageImages(xh);
        loadAndAppend(entry);
        ExportBufferToJpeg(entry.rmkdst(), xh);
        AddPdfPage(entry.ImageEnMView4, n++, xh);
    });
    SavePdfAndShowFolder(entry.ImageEnMView4,
                         QStringLiteral("批量生成PDF_%1.PDF").arg(rtl::DateToStr(environment::today())));
}
