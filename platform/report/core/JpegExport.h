#pragma once

#include "ReportPages.h"

#include <QStringList>

// The report's JPEG export: each page painted as it prints, into a white RGB image of the page's
// own size at 96 dpi (A4 is 794 x 1123 pixels), written as a progressive JPEG of quality 100.
// The files are the name followed by the page number in four digits and ".jpg": the name
// "/x/Exportone/12" gives "/x/Exportone/120001.jpg", "/x/Exportone/120002.jpg", ... Existing files
// of those names are replaced; no page writes no file. Returns the files written, in page order.
// Raises EInOutError naming the file and the reason when one cannot be written; the pages before
// it stay written. The progress runs after each page.
QStringList exportPagesToJpeg(const QList<ReportPage>& pages, const QString& name, const PageProgress& progress = {});

// The file of a page (1, 2, ...) of the export to the name: "/x/12" and 1 give "/x/120001.jpg".
QString jpegPageFile(const QString& name, int page);
// The name that the export to a file name as a save dialog gives it numbers: "/x/12.jpg" gives "/x/12".
QString jpegExportName(const QString& fileName);

// The same export to a file name as a save dialog gives it: the files go to the file's folder, named
// by the file's name without its extension ("/x/12.jpg" gives "/x/120001.jpg", ...).
QStringList exportPagesToJpegFile(const QList<ReportPage>& pages, const QString& fileName,
                                  const PageProgress& progress = {});
