#pragma once

#include <QString>

// The tables of the database file. The program itself never creates tables: this makes a new
// database file, for the build's tool and for tests.

// The operator that every new database holds, and the password it is made with.
inline const QString kFirstOperatorCode = QStringLiteral("005");
inline const QString kDefaultOperatorPassword = QStringLiteral("1");

// The index that finds a stored form by its number: the save's count and delete and the next
// number read it instead of every stored form.
inline const char* const kDocumentNumberIndex = "create index if not exists wy_djb_xh on wy_djb(xh)";

// Makes a new database file with the key, all tables and the first operator.
// Raises EDatabaseError when the file exists or cannot be made.
void CreateDatabase(const QString& fileName, const QString& key);
