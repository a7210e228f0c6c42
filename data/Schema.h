#pragma once

#include <QString>

// The tables of the database file. The program itself never creates tables: this makes a new
// database file, for the build's tool and for tests.

// The operator that every new database holds, and the password it is made with.
inline const QString kFirstOperatorCode = QStringLiteral("005");
inline const QString kDefaultOperatorPassword = QStringLiteral("1");

// Makes a new database file with the key, all tables and the first operator.
// Raises EDatabaseError when the file exists or cannot be made.
void CreateDatabase(const QString& fileName, const QString& key);
