#pragma once

#include "ReportPages.h"

// The preview's export: the operator names a file in the save dialog, of the type "PDF 文件 (*.pdf)"
// or "JPEG 图像 (*.jpg)". PDF: one file of every page at its own size, texts kept as text. JPEG:
// one file per page beside the named one, "<name>0001.jpg", "<name>0002.jpg", ..., at 96 dpi. A
// name that ends in ".pdf" or ".jpg" is of that type, whatever type the dialog shows. Before a file
// is replaced the dialog asks, once, naming the PDF or the first of the page files that exists. Each
// file is put in place whole. The window repaints during a long export but takes no clicks or keys
// until it ends. Nothing happens without pages or when the operator cancels. Raises EInOutError
// naming the file and the reason when a file cannot be written.
void exportPreviewPages(const QList<ReportPage>& pages);
