#pragma once

#include "PrintFile.h"

#include <optional>

// The preview's print file tools: 保存 keeps the pages shown in a print file (".qrp"), 打开 reads
// such a file back to be shown and printed again. Both ask for the file in the desktop's dialog.

// The file type as the dialogs offer it.
inline const QString kPrintFileFilter = QStringLiteral("打印文件 (*.qrp) | *.qrp");

// Asks for a file name, and before an existing file is replaced, and writes the pages to it;
// nothing when the operator cancels. Raises
// EPrintFileError or EInOutError naming the file when it cannot be written.
void savePrintFile(const QList<ReportPage>& pages);

// A print file as it was read back: its name and its pages.
struct OpenedPrintFile
{
    QString fileName;
    QList<ReportPage> pages;
};

// Asks for a print file and reads its pages; none when the operator cancels. Raises
// EPrintFileError naming the file when it is no print file or a damaged one, EInOutError when it
// cannot be read.
std::optional<OpenedPrintFile> openPrintFile();
