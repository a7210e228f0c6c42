#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

// A temporary program folder laid out as the program finds it: a new database file with its
// schema and first operator, the shipped form template in report/st.rmf, the settings file name of
// the executable "quorvi", and today's date fixed. Unless told otherwise it makes the settings object and the data module of the
// program, with the connection open, and frees them at its end.
class ProgramFolder
{
public:
    explicit ProgramFolder(bool withDatabase = true, bool makeObjects = true);
    ~ProgramFolder();

    QString path() const; // ending in "/"
    QString file(const QString& name) const { return path() + name; }
    QString iniFile() const { return file(QStringLiteral("quorvi.ini")); }

    // Opens the data module's connection, as the login does.
    void connect();
    // Runs a statement on the database with named parameters.
    void exec(const QString& sql, const QVariantMap& params = {});
    // The first column of the first row of a select, as text.
    QString value(const QString& sql, const QVariantMap& params = {});

private:
    QTemporaryDir m_dir;
};
