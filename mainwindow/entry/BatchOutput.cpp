#include "BatchOutput.h"

#include "DataMod.h"
#include "EntryPage.h"
#include "PdfExport.h"
#include "PrintBufferRow.h"
#include "Report.h"
#include "ReportOutput.h"
#include "busyinput.h"
#include "environment.h"
#include "errors.h"
#include "rtl.h"

#include <QScopeGuard>

namespace {

// Notes whether the list is closed, read anew or loses or gains rows while a batch walks it: the
// batch lets pending events run in its pauses, and must not go on over another list.
class ListWatch
{
public:
    explicit ListWatch(Query& list)
    {
        const auto changed = [this] { m_changed = true; };
        QObject::connect(&list, &Query::opened, &m_context, changed);
        QObject::connect(&list, &Query::closed, &m_context, changed);
        QObject::connect(&list, &Query::rowRemoved, &m_context, changed);
        QObject::connect(&list, &Query::rowAppended, &m_context, changed);
    }

    // A changed list ends the batch silently, before it writes anything more.
    void check() const
    {
        if (m_changed)
            Abort();
    }

private:
    QObject m_context; // the connections end with the watch
    bool m_changed = false;
};

// Runs the step for every row of the list, from the first, with the row current and its place
// told first; then the list goes back to its first row. The list is checked before the walk and
// after every step.
template <class Step>
void forEachListed(Query& qwycx, const ListWatch& watch, const BatchProgress& progress, Step step)
{
    const auto walked = qScopeGuard([&progress] { progress.done(); });
    int place = 0;
    watch.check();
    for (qwycx.first(); !qwycx.eof(); qwycx.next()) {
        const QString xh = qwycx.fieldByName(QStringLiteral("xh")).asString();
        progress.step(++place, qwycx.recordCount(), xh);
        step(xh);
        watch.check();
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
    if (!qwycx.hasRows())
        return;
    const BusyInputScope noInput;
    const ListWatch watch(qwycx);
    EmptyPrintBuffer();
    forEachListed(qwycx, watch, progress, [&entry](const QString&) { loadAndAppend(entry); });
    Report& report = entry.rmkdst();
    LoadTemplate(report);
    report.setJobTitle(QStringLiteral("批量打印 %1").arg(rtl::DateToStr(environment::today())));
    report.ShowReport(owner);
}

void BatchPdf(EntryPage& entry, const BatchProgress& progress)
{
    Query& qwycx = DemoDM->qwycx;
    if (!qwycx.hasRows())
        return;
    const BusyInputScope noInput;
    const ListWatch watch(qwycx);
    PrepareExportFolders();
    entry.ImageEnMView4.clear();
    int n = 0;
    forEachListed(qwycx, watch, progress, [&](const QString& xh) {
        EmptyPrintBuffer();
        DeletePageImages(xh);
        loadAndAppend(entry);
        ExportBufferToJpeg(entry.rmkdst(), xh);
        AddPdfPage(entry.ImageEnMView4, n++, xh);
    });
    SavePdfAndShowFolder(entry.ImageEnMView4,
                         QStringLiteral("批量生成PDF_%1.PDF").arg(rtl::DateToStr(environment::today())));
}
