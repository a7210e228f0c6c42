#pragma once

#include <QApplication>
#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <sys/resource.h>

// Runs an action on the next modal window that opens (from a zero-time timer), so that a test can
// call a function that shows a dialog with exec() and answer the dialog from inside it.
void whenModal(std::function<void(QWidget* dialog)> action);

// The desktop's time zone set to another one for the life of this object.
class ZoneScope
{
public:
    explicit ZoneScope(const QByteArray& zone);
    ~ZoneScope();
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    QByteArray m_previous;
    bool m_hadZone;
};

// While it lives, files of this process cannot grow beyond the given size, as on a full disk:
// writes beyond it fail with "File too large" instead of ending the process. With KeepSignal the
// limit's signal is left as the process handles it, for a test of the program's own handling.
class FileSizeLimit
{
public:
    enum Signal { IgnoreSignal, KeepSignal };
    explicit FileSizeLimit(rlim_t bytes, Signal signal = IgnoreSignal);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    Signal m_signal;
    void (*m_oldHandler)(int);
};

// What killed writes left beside a file: two temporary files named as the program names them (the
// file's whole name, a dot and six letters, one holding a full copy), and three files of similar
// names that are no temporary file of it. The next write of the file removes the first and keeps
// the others.
class StaleTemporaries
{
public:
    explicit StaleTemporaries(const QString& fileName);
    // "left: <name>" for each temporary file still there, "removed: <name>" for each other file gone.
    QStringList mistakes() const;

private:
    QStringList m_stale;
    QStringList m_others;
};

// What a write over an older file did, beside the leftovers of killed writes of that file.
struct WriteOverOlderFile
{
    QString error;          // the message of the error the write raised; empty when it raised none
    QStringList leftovers;  // StaleTemporaries::mistakes() after the write
};
inline const QByteArray kOlderFile = "the older file";

// Lays out an older file holding the bytes and the leftovers of killed writes, then writes. On a full
// disk, the file size limit is one byte short of the file that the write makes (measured by making it
// once over the same older file), so that only its last bytes find no room.
WriteOverOlderFile writeOverOlderFile(const QString& fileName, bool fullDisk, const std::function<void()>& write,
                                      const QByteArray& older = kOlderFile);

// Makes the file hold exactly the bytes; false when it cannot be written.
bool writeBytes(const QString& name, const QByteArray& bytes);
// The bytes of a file; empty when it cannot be read.
QByteArray readBytes(const QString& name);

// The cells of a worksheet file as Debian's python3-xlrd reads them, told no encoding: one
// [row, column, kind, value] for every cell that is not empty, kind 1 for a text and 2 for a number.
// Returns false, with the reason, when the reader is missing or fails.
bool readWithXlrd(const QString& fileName, QJsonArray& cells, QString& error);

// Bytes written as a hexadecimal text "0A 00 ..." for readable comparisons.
QByteArray hexBytes(const QByteArray& bytes);
// The bytes of a text such as "0A 00 1F 00".
QByteArray fromHex(const char* text);

