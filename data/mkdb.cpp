// Makes the database file of a program folder when, and only when, the folder has none:
//   quorvi-mkdb <program folder> <settings file>
// The key comes from the settings file as the program reads it.
#include "DataMod.h"
#include "Schema.h"
#include "errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: quorvi-mkdb <program folder> <settings file>\n");
        return 2;
    }
    const QString file = QDir(args[1]).filePath(kDatabaseFileName);
    if (QFileInfo::exists(file)) {
        std::printf("%s exists, kept as it is\n", qPrintable(file));
        return 0;
    }
    try {
        QDir().mkpath(args[1]);
        CreateDatabase(file, DatabasePassword(args[2]));
    } catch (const Exception& error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(file), error.what());
        return 1;
    }
    std::printf("%s made\n", qPrintable(file));
    return 0;
}
