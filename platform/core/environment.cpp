/*
 * Answers the program's folder, its executable's name and today's date from overrides held here.
 * While an override is empty or invalid, it falls back to the running application and the system
 * clock.
 */
#include "environment.h"

#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace environment {

namespace {
// An empty or invalid value means no override.
QString g_folder;
QString g_name;
QDate g_today;
}

QString programFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    return QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/');
}

QString executableName()
{
    if (!g_name.isEmpty())
        return g_name;
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QDate today() { return g_today.isValid() ? g_today : QDate::currentDate(); }

void setProgramFolder(const QString& folder)
{
    // An empty folder is kept as it is, so it clears the override.
    g_folder = folder.isEmpty() ? folder : withTrailingSlash(folder);
}

void setExecutableName(const QString& name) { g_name = name; }

void setToday(const QDate& date) { g_today = date; }

}
