#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// An INI (profile) file of GBK texts, read and written key by key as the Windows profile functions do:
// section and key names compare without regard to case, a default only for a missing key, and a
// write changes its own line in place and keeps every other line, section and comment.
class IniFile
{
public:
    explicit IniFile(QString fileName);

    const QString& fileName() const { return m_fileName; }

    // The key's value (blanks around it removed, at most 2047 bytes), or the default when the
    // file, the section or the key is missing. A key present with an empty value gives "".
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;

    // Stores the value; makes the file and the section when they do not exist.
    // Raises EInOutError "Unable to write to <file>" when the file cannot be written.
    void writeString(const QString& section, const QString& key, const QString& value);

private:
    QList<QByteArray> readLines(QByteArray* lineEnd = nullptr) const;

    QString m_fileName;
};
