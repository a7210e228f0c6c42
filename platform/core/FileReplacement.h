#pragma once

#include "errors.h"

#include <QByteArray>
#include <QString>

// The one way the program writes a file: the new content goes to a temporary file beside it (the
// file's whole name, a dot and six letters), every write is checked as it happens, and only once
// the temporary file is whole and synced to the disk does it take the file's name. Until then, and
// for good when anything fails (a full disk among it), a file of that name stays byte for byte as
// it was, and the temporary file goes. The first failure is kept with the system's reason; later
// writes do nothing and commit() reports it.
//
// Temporary files that an interrupted write left beside the file are removed when it is opened.
// An existing file without write bits, and a folder without write bits, refuse the write for the
// administrator too, unless the writer allows writing in place (below).
class FileReplacement
{
public:
    // Where a folder refuses new files (no write bits, or the system refuses the temporary file), an
    // existing file with write bits may be written in place: its old bytes are overwritten and
    // only cut to the new length once the new content is on the disk, so a write killed midway
    // leaves the new text followed by blanks; a failed write leaves the file changed.
    enum class InPlace { Never, WhereFolderRefuses };

    explicit FileReplacement(QString fileName, InPlace inPlace = InPlace::Never);
    ~FileReplacement(); // drops an unfinished replacement
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Starts the replacement; false, with the reason, when the file cannot be written.
    bool open();
    // Writes the bytes after those written before; false once anything has failed.
    bool write(const char* bytes, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Syncs the new content to the disk and gives it the file's name; false, with the reason, when
    // this or any earlier step failed: then the file stays as it was.
    bool commit();

    const QString& fileName() const { return m_fileName; }
    // The system's reason for the first failure; empty while there is none.
    const QString& errorString() const { return m_error; }
    // The file error of the action ("create", "write"): the file's name and that reason.
    EInOutError error(const QString& action) const { return fileError(action, m_fileName, m_error); }
    // How many bytes of the new content have been written.
    qint64 written() const { return m_written; }

    // Removes what interrupted replacements of the file left beside it: regular files named as the
    // temporary files are. Nothing else goes, and a folder without write bits is left as it is.
    static void removeStaleTemporaries(const QString& fileName);

private:
    bool openBeside();
    bool openInPlace();
    bool fail(int error);
    void drop();

    QString m_fileName;
    InPlace m_inPlace;
    QString m_target;    // the file that takes the content: the name with its symbolic links followed
    QString m_temporary; // empty when written in place
    int m_descriptor = -1;
    qint64 m_oldSize = 0; // written in place: the length of the old content
    qint64 m_written = 0;
    QString m_error;
};

// Writes the bytes as the whole new content of the file, through a FileReplacement. Raises
// EInOutError "Cannot create file …" or "Cannot write file …" with the system's reason when it
// cannot be written; a file of that name then stays as it was.
void writeWholeFile(const QString& fileName, const char* bytes, qint64 size);
inline void writeWholeFile(const QString& fileName, const QByteArray& bytes)
{
    writeWholeFile(fileName, bytes.constData(), bytes.size());
}
