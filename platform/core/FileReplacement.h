#pragma once

#include "errors.h"

#include <QByteArray>
#include <QString>

// The one way the program writes a file: the new content goes to a temporary file beside it, every
// write is checked as it happens, and only once the temporary file is whole and synced to the disk
// does it take the file's name. Until then, and for good when anything fails (a full disk among
// it), a file of that name stays byte for byte as it was, and the temporary file goes. The first
// failure is kept with the system's reason; later writes do nothing and commit() reports it.
//
// The temporary file is hidden and carries the program's mark: ".<name>.quorvi-tmp-" and six
// letters or digits, a form that no file of the operator's has; where such a name would be longer
// than the file system holds, <name> is the start of the file's name, cut to whole characters so
// that it fits. The writer holds an advisory lock on it while it writes. Before a write, the
// temporary files of that form that killed writes of the file left are removed, but only those
// whose lock can be taken, so that a second copy of the program writing the same file keeps its
// own. Nothing of any other name is ever removed.
//
// An existing file without write bits, and a folder without write bits, refuse the write for the
// administrator too, unless the writer allows writing in place (below).
class FileReplacement
{
public:
    // Where a folder refuses new files (no write bits, or the system refuses the temporary file), an
    // existing file with write bits may be written in place. From open() until its last byte is on
    // the disk, the write holds an exclusive lock on the file, so that writes of other processes
    // wait, and so do readers that take the shared lock (readWholeFile); a lock that another
    // program holds is waited for at most filelock::kLockWait. The new content is gathered until
    // commit(); the room it needs beyond the old length is claimed first, and the file-size limit
    // is checked against the longer of the old and the new length, and only then are the old bytes
    // overwritten (the new content and blanks over the rest of the old one, in one write) and the
    // file cut to the new content's length. A disk without that room, and a limit below either
    // length, refuse the write with the file untouched.
    // Killed amid that write, a file of one page (4 KB: a settings file) is left whole, the old text
    // or the new one followed by blanks, which the next write drops; a longer file (a worksheet) can
    // be left with the new content's start and the old one's end, or cut short. A copy-on-write file
    // system (btrfs) needs new room even to overwrite old bytes: where it runs full midway, the
    // write fails and leaves the file incomplete. An error that comes after the first old byte
    // changed says that the file may now be incomplete.
    enum class InPlace { Never, WhereFolderRefuses };

    explicit FileReplacement(QString fileName, InPlace inPlace = InPlace::Never);
    ~FileReplacement(); // drops an unfinished replacement
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Starts the replacement; false, with the reason, when the file cannot be written, and where
    // another program holds the lock of a file written in place beyond the wait (error() then says
    // so).
    bool open();
    // The file's content before this write, for a write that changes it; empty where there is no
    // such file. Where the file is written in place, it is read under the write's own lock, so that
    // no other write comes between this read and this write. False, with the reason, when the file
    // cannot be read.
    bool readOldContent(QByteArray& content);
    // Writes the bytes after those written before; false once anything has failed.
    bool write(const char* bytes, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Syncs the new content to the disk and gives it the file's name; false, with the reason, when
    // this or any earlier step failed: then the file stays as it was.
    bool commit();

    const QString& fileName() const { return m_fileName; }
    // The temporary file that holds what has been written so far, for a check of the new content
    // before commit(); empty where the file is written in place or nothing is open.
    const QString& temporaryFileName() const { return m_temporary; }
    // The system's reason for the first failure, followed by "; the file may now be incomplete"
    // where it came after the first old byte of a file written in place changed; empty while there
    // is none.
    const QString& errorString() const { return m_error; }
    // The error to raise for the failure: that another program uses the file, where it does, else
    // the given one.
    EInOutError failure(const EInOutError& otherwise) const;
    // The file error of the action ("create", "write"): the file's name and that reason.
    EInOutError error(const QString& action) const { return failure(fileError(action, m_fileName, m_error)); }
    // How many bytes of the new content have been written.
    qint64 written() const { return m_written; }

    // Removes what killed replacements of the file left beside it: regular files of the temporary
    // files' form whose lock no running writer holds. A folder without write bits is left as it is.
    static void removeStaleTemporaries(const QString& fileName);

private:
    bool openBeside();
    bool openInPlace();
    bool commitInPlace();
    bool fail(int error);
    void drop();

    QString m_fileName;
    InPlace m_inPlace;
    QString m_target;    // the file that takes the content: the name with its symbolic links followed
    QString m_temporary; // empty when written in place
    int m_descriptor = -1;
    QByteArray m_inPlaceContent; // written in place: the new content, gathered until commit()
    qint64 m_written = 0;
    bool m_overwriting = false; // written in place: the first old byte may have changed
    bool m_inUse = false;
    QString m_error;
};

// Reads the whole file under a shared lock, so that a write in place is never seen half done; false
// when the file cannot be read. Raises fileInUseError where another program holds the file's lock
// beyond the wait.
bool readWholeFile(const QString& fileName, QByteArray& content);

// Writes the bytes as the whole new content of the file, through a FileReplacement. Raises
// EInOutError "Cannot create file …" or "Cannot write file …" with the system's reason when it
// cannot be written; a file of that name then stays as it was.
void writeWholeFile(const QString& fileName, const char* bytes, qint64 size);
inline void writeWholeFile(const QString& fileName, const QByteArray& bytes)
{
    writeWholeFile(fileName, bytes.constData(), bytes.size());
}
