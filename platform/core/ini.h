#pragma once

#include "gbk.h"

#include <QList>
#include <QString>

// An INI (profile) file of GBK texts, read and written as the Windows profile functions do:
// section and key names compare without regard to case, a default only for a missing key, and a
// write changes its own line in place and keeps every other line, section and comment.
class IniFile
{
public:
    explicit IniFile(QString fileName);

    const QString& fileName() const { return m_fileName; }

    // The key's value (blanks around it removed, at most 2047 bytes), or the default when the
    // file, the section or the key is missing. The file is read under a shared lock, never while a
    // write in place is under way; raises fileInUseError where another program holds the file's
    // lock beyond the wait. A key present with an empty value gives "". Bytes that form no GBK
    // character are replaced or kept, as invalid says.
    QString readString(const QString& section, const QString& key, const QString& defaultValue,
                       gbk::InvalidBytes invalid = gbk::InvalidBytes::Replace) const;

    struct KeyValue
    {
        QString key;
        QString value;
    };

    // Stores the values of the keys in their order with one replacement of the file; makes the file
    // and the section when they do not exist. A line break inside a value is written as a blank.
    // Written in place, the file is read, changed and written under one lock. Raises EInOutError
    // "Unable to write to <file>", with the system's reason on a second line, when the file cannot
    // be read or written, and fileInUseError where another program holds its lock beyond the wait;
    // the file stays as it was, but for what FileReplacement says of a write in place that fails
    // after it began.
    void writeStrings(const QString& section, const QList<KeyValue>& values);
    void writeString(const QString& section, const QString& key, const QString& value);

private:
    QString m_fileName;
};
