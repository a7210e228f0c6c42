/*
 * Connects the preview's save and open of print files to the desktop's file dialogs, and does
 * nothing when the operator cancels.
 */
#include "PreviewFile.h"

#include "shell.h"

void savePrintFile(const QList<ReportPage>& pages)
{
    // The dialog gets the "qrp" suffix, and the existing-file check for asking before a replace.
    const QString fileName = shell::saveFileName(kPrintFileFilter, QStringLiteral("qrp"), shell::existingFile);
    if (!fileName.isEmpty())
        writePrintFile(fileName, pages);
}

std::optional<OpenedPrintFile> openPrintFile()
{
    const QString fileName = shell::openFileName(kPrintFileFilter);
    if (fileName.isEmpty())
        return std::nullopt;
    return OpenedPrintFile{fileName, readPrintFile(fileName)};
}
