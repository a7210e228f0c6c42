// Fills the database of a program folder with stored forms and payer units, to try the program
// with years of data: quorvi-bench-fill <program folder> [forms, default 100000] [payers, default 3000]

#include "DataMod.h"
#include "Global.h"
#include "generate.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: quorvi-bench-fill <program folder> [forms] [payers]\n");
        return 2;
    }
    const QString folder = QDir(args[1]).absolutePath() + QLatin1Char('/');
    const int forms = args.size() > 2 ? args[2].toInt() : 100000;
    const int payers = args.size() > 3 ? args[3].toInt() : 3000;
    try {
        TDemoDM dataModule;
        dataModule.OpenConnection(folder, DatabasePassword(TGlobal::SettingsFileName(folder, QStringLiteral("quorvi"))));
        AddStoredForms(dataModule.democnn, forms, payers);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("%d stored forms and %d payer units added to %s\n", forms, payers, qPrintable(folder + kDatabaseFileName));
    return 0;
}
