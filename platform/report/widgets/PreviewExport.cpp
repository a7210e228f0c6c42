#include "PreviewExport.h"

#include "JpegExport.h"
#include "ReportPdf.h"
#include "busyinput.h"
#include "shell.h"

namespace {

enum Type { Pdf, Jpeg };

}

void exportPreviewPages(const QList<ReportPage>& pages)
{
    if (pages.isEmpty())
        return;
    const shell::SaveChoice choice = shell::saveFileAs({QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("JPEG 图像 (*.jpg)")});
    if (choice.fileName.isEmpty())
        return;

    const BusyCursor cursor;
    BusyInputScope busy;
    const PageProgress repaint = [&busy](int) { busy.letWindowsRepaint(); };
    if (choice.type == Jpeg)
        exportPagesToJpegFile(pages, choice.fileName, repaint);
    else
        exportPagesToPdf(pages, choice.fileName, repaint);
}
