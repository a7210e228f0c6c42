#pragma once

#include "ReportPages.h"

// A print file (".qrp"): prepared pages kept to be shown and printed again later, without the
// database or the template. The format is described in qrp-format.md beside this file.

// A file that is no print file, or a damaged one, or one too large to read or write.
class EPrintFileError : public Exception
{
    using Exception::Exception;
};

// A print file holds at most 10,000 pages, 2,000,000 items and 256 MB: a batch of a few thousand
// forms fits well; beyond them a file is taken for damaged rather than read into gigabytes.

// Writes the pages as a print file, replacing a file of that name only once the new one is whole.
// Raises EPrintFileError when there are no pages or more pages or items than a print file holds
// (a file that would not open again), and EInOutError when the file cannot be written.
void writePrintFile(const QString& fileName, const QList<ReportPage>& pages);

// Reads the pages of a print file. Raises EPrintFileError naming the file: "<file> 不是打印文件。",
// a version this program does not read, or "打印文件 <file> 已损坏（第 n 行）：<reason>"; and
// EInOutError when the file cannot be read.
QList<ReportPage> readPrintFile(const QString& fileName);
