#pragma once

#include "FileReplacement.h"

#include <QApplication>
#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <thread>

class QProcess;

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

// While it lives, fallocate fails in this process with EOPNOTSUPP, as on the file systems that
// cannot reserve room for a file (FUSE mounts, older NFS, exFAT). Every test executable's calls of
// fallocate go through this stand-in, which passes them on to the system otherwise.
class FallocateRefusal
{
public:
    FallocateRefusal();
    ~FallocateRefusal();
    FallocateRefusal(const FallocateRefusal&) = delete;
    FallocateRefusal& operator=(const FallocateRefusal&) = delete;
};

// While it lives, writes in this process over bytes that a file already holds find no room beyond
// its first 4 KB, as on a copy-on-write file system (btrfs) that has run full: such a file system
// needs new room even to write old bytes again, and a write stops midway with "No space left on
// device" after the part it found room for. Every test executable's calls of pwrite go through
// this stand-in, which passes them on to the system otherwise.
class CopyOnWriteFullDisk
{
public:
    CopyOnWriteFullDisk();
    ~CopyOnWriteFullDisk();
    CopyOnWriteFullDisk(const CopyOnWriteFullDisk&) = delete;
    CopyOnWriteFullDisk& operator=(const CopyOnWriteFullDisk&) = delete;
};

// The lock on a whole file, exclusive or shared, held through an opening of the file of its own, as
// another program holds it (a copy of the program stopped amid a write, or "flock -x <file> sleep
// 600"). While it lives the program waits 0.3 seconds for a lock, not 10, so that tests do not wait
// long for each lock they hold.
class HeldLock
{
public:
    enum Kind { Exclusive, Shared };
    explicit HeldLock(const QString& fileName, Kind kind = Exclusive);
    ~HeldLock();
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    // Whether the lock was taken.
    bool held() const { return m_descriptor >= 0; }
    // Lets go of the lock from another thread once the delay has passed; meanwhile the program
    // waits for locks as long as it does outside tests.
    void letGoAfter(std::chrono::milliseconds delay);

private:
    int m_descriptor;
    std::chrono::milliseconds m_wait; // the program's wait before
    std::thread m_letGo;
};

// A folder on a disk of its own, a small tmpfs that no other program sees, that can be filled up for
// writes onto a really full disk. With the administrator's right this process mounts it in a mount
// namespace of its own. Without it, a helper mounts it in a user and mount namespace of its own (as
// Debian allows ordinary users) and this process reaches it through the helper's view of the file
// system, /proc/<helper>/root; the helper ends when this process does, however it ends. Where
// neither works, mounted() is false and why() says so.
class SmallDisk
{
public:
    SmallDisk();
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return !m_path.isEmpty(); }
    const QString& why() const { return m_why; }
    QString filePath(const QString& name) const;
    // Fills the disk with a file of its own, so that no byte more finds room.
    void fill();

private:
    // Each mounts the disk and gives an empty text, or gives why it could not.
    QString mountHere();
    QString mountThroughHelper();

    QString m_mountPoint;
    QString m_path; // where this process reaches the disk; empty while none is mounted
    std::unique_ptr<QProcess> m_helper;
    QString m_why;
};

// An older file in a folder without write bits, which the program can only write in place, on a
// full disk: either a file-size limit of the older file's own size, or a really full SmallDisk.
class LockedFolderOnFullDisk
{
public:
    enum Kind { FileSizeLimitReached, NoSpaceLeft };
    LockedFolderOnFullDisk(Kind kind, const QString& name, const QByteArray& older);
    ~LockedFolderOnFullDisk();
    // A test's data: a column "kind" and a row for each kind of full disk.
    static void addKindRows();
    LockedFolderOnFullDisk(const LockedFolderOnFullDisk&) = delete;
    LockedFolderOnFullDisk& operator=(const LockedFolderOnFullDisk&) = delete;

    // Empty where this machine can give a really full disk; else why not.
    const QString& unavailable() const { return m_unavailable; }
    // Empty when the folder could be laid out; else why not.
    const QString& why() const { return m_why; }
    const QString& fileName() const { return m_fileName; }
    // The system's reason that the full disk gives.
    QString reason() const;
    // Runs the write on the full disk; the message of the error it raised, empty when none.
    QString write(const std::function<void()>& write);
    // The names in the folder.
    QStringList names() const;

private:
    Kind m_kind;
    QTemporaryDir m_plainDisk;
    std::unique_ptr<SmallDisk> m_smallDisk;
    QString m_folder;
    QString m_fileName;
    QString m_unavailable;
    QString m_why;
};

// In a test function: skips the row where this machine cannot give a really full disk, and fails
// where the folder could not be laid out.
#define LAY_OUT_OR_SKIP(disk)                                                                      \
    do {                                                                                           \
        if (!(disk).unavailable().isEmpty())                                                       \
            QSKIP(qPrintable((disk).unavailable()));                                               \
        QVERIFY2((disk).why().isEmpty(), qPrintable((disk).why()));                                \
    } while (false)

// What killed writes and the operator left beside a file, and a second writer of the file at work:
// two temporary files of the program's form (".<name>.quorvi-tmp-" and six letters or digits, one
// holding a full copy) that no writer holds; the temporary file of a second writer of the file,
// which holds it while the write under test runs; and the operator's own files of similar names
// (<name>.backup, .BACKUP, .before, .bak, .orig, .abcdef and the like). The next write of the file
// removes the first two and keeps all the others.
class StaleTemporaries
{
public:
    explicit StaleTemporaries(const QString& fileName);
    ~StaleTemporaries();
    StaleTemporaries(const StaleTemporaries&) = delete;
    StaleTemporaries& operator=(const StaleTemporaries&) = delete;
    // "left: <name>" for each stale temporary file still there, "removed: <name>" for each other file
    // gone, the second writer's among them.
    QStringList mistakes() const;

    // The operator's own names beside the file, which no write may take for its temporary files.
    static QStringList operatorsNames(const QString& fileName);

private:
    QStringList m_stale;
    QStringList m_others;
    std::unique_ptr<FileReplacement> m_secondWriter;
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

// The message that another program keeps the file locked for longer than the program waits.
QString inUseMessage(const QString& fileName);

// Runs the action; the message of the program's error that it raised, empty when it raised none.
QString raisedBy(const std::function<void()>& action);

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

