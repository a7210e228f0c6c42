#pragma once

#include <QPageLayout>
#include <QString>
#include <optional>

// What the operator chose in the page setup: the printer and the page layout (paper, orientation,
// margins). It is kept for the user between runs in the user's own configuration folder, in the
// file pagesetup.ini, apart from the program's settings file.
struct KeptPageSetup
{
    QString printerName; // empty: the default printer
    QPageLayout layout;
};

// The page setup kept by an earlier run; none when there is none, or when the file does not hold
// a paper between 10 mm and 2 m and margins that fit it.
std::optional<KeptPageSetup> keptPageSetup();

// Keeps the page setup for the runs that follow, replacing the file whole. Raises EInOutError when
// it cannot be written.
void keepPageSetup(const KeptPageSetup& setup);

// The file that keeps it.
QString keptPageSetupFile();
