/*
 * Lets the operator choose a PDF or JPEG target in the save dialog and then writes the given pages
 * there, with a busy cursor and input blocked while the window may still repaint.
 */
#include "PreviewExport.h"

#include "JpegExport.h"
#include "ReportPdf.h"
#include "busyinput.h"
#include "shell.h"

#include <QFileInfo>

namespace {

// The filter index of the save dialog: the order must match the filter list passed to saveFileAs.
enum Type { Pdf, Jpeg };

}

void exportPreviewPages(const QList<ReportPage>& pages)
{
    if (pages.isEmpty())
        return;
    // The JPEG pages are files of other names than the one chosen: the question names the first of
    // them that exists.
    const auto replaced = [&pages](const shell::SaveChoice& choice) {
        // A PDF is a single file, so the usual check for the chosen name applies.
        if (choice.type != Jpeg)
            return shell::existingFile(choice);
        const QString name = jpegExportName(choice.fileName);
        // Pages are numbered from 1, so the first page file that already exists is the one the
        // question names.
        for (int page = 1; page <= pages.size(); ++page)
            if (const QString file = jpegPageFile(name, page); QFileInfo::exists(file))
                return file;
        return QString();
    };
    const shell::SaveChoice choice =
        shell::saveFileAs({QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("JPEG 图像 (*.jpg)")}, replaced);
    if (choice.fileName.isEmpty())
        return;

    const BusyCursor cursor;
    BusyInputScope busy;
    // Called for each page, so the blocked window keeps repainting during a long export.
    const PageProgress repaint = [&busy](int) { busy.letWindowsRepaint(); };
    if (choice.type == Jpeg)
        exportPagesToJpegFile(pages, choice.fileName, repaint);
    else
        exportPagesToPdf(pages, choice.fileName, repaint);
}
