#include "PreviewExport.h"

#include "JpegExport.h"
#include "busyinput.h"
#include "shell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScopeGuard>

namespace {

// How often the window gets to repaint during a long export.
constexpr qint64 kRepaintMs = 40;

enum Type { Pdf, Jpeg };

}

void exportPreviewPages(const QList<ReportPage>& pages)
{
    if (pages.isEmpty())
        return;
    const shell::SaveChoice choice = shell::saveFileAs({QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("JPEG 图像 (*.jpg)")});
    if (choice.fileName.isEmpty())
        return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const BusyInputScope noInput;
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    const PageProgress repaint = [&sinceRepaint](int) {
        if (sinceRepaint.elapsed() >= kRepaintMs) {
            shell::processMessages();
            sinceRepaint.restart();
        }
    };
    if (choice.type == Jpeg)
        exportPagesToJpegFile(pages, choice.fileName, repaint);
    else
        exportPagesToPdf(pages, choice.fileName, repaint);
}
