#pragma once

#include <QDate>
#include <QString>

// What the program takes from where it runs: its folder, its executable's name and today's date.
// Tests set their own.
namespace environment {

// The executable's folder, ending in "/".
QString programFolder();
// The executable's file name.
QString executableName();
QDate today();

void setProgramFolder(const QString& folder);
void setExecutableName(const QString& name);
void setToday(const QDate& date); // an invalid date returns to the system's date

}
