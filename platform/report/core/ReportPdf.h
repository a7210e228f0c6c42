#pragma once

#include "ReportPages.h"

// The prepared pages as one PDF file: every page at its own size (a page of 210 x 140 mm is a page
// of 595 x 397 points), painted as it prints, its texts kept as text that a reader can search and
// copy. The file is put in place whole: an existing file of that name stays as it was until the
// new one is complete, and for good when writing fails. No page writes no file. Raises EInOutError
// naming the file and the reason when it cannot be written.
void exportPagesToPdf(const QList<ReportPage>& pages, const QString& fileName, const PageProgress& progress = {});
