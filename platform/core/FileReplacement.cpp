#include "FileReplacement.h"

#include "filelock.h"
#include "paths.h"
#include "permissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String kTemporaryMark(".quorvi-tmp-");
constexpr int kTemporaryLetters = 6;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

QByteArray systemName(const QString& fileName) { return QFile::encodeName(fileName); }

// What the names of the file's temporary files start with: a full stop, the file's name and the
// program's mark; six letters or digits follow. Where a name of that form would be longer than the
// file system holds, the part taken from the file's name is cut to whole characters, so that every
// name the system holds can be written.
QString temporaryStem(const QString& fileName)
{
    const QFileInfo file(fileName);
    const qsizetype room = fileNameLimit(file.absolutePath()) - 1 - kTemporaryMark.size() - kTemporaryLetters;
    return QLatin1Char('.') + cutToBytes(file.fileName(), room) + kTemporaryMark;
}

QString temporaryNameFor(const QString& target)
{
    QString name = target.left(target.lastIndexOf(QLatin1Char('/')) + 1) + temporaryStem(target);
    for (int i = 0; i < kTemporaryLetters; ++i)
        name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return name;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Takes the lock of a temporary file just made, which a sweep may have taken and removed in the
// meantime: false then, and a new one must be made. Where the file system has no such locks, a sweep
// can take none either and removes nothing.
bool lockNewTemporary(int descriptor)
{
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK;
    struct stat status{};
    return ::fstat(descriptor, &status) == 0 && status.st_nlink > 0;
}

// Removes the temporary file when no writer holds its lock, and only the file that was locked. The
// lock is taken through whichever access the user has: a file that may be written but not read
// (mode 0200, as the temporary file of such a file is) is opened for writing, which changes nothing.
void removeUnlessHeld(const QString& path)
{
    const QByteArray name = systemName(path);
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int descriptor = ::open(name.constData(), O_RDONLY | flags);
    if (descriptor < 0 && errno == EACCES)
        descriptor = ::open(name.constData(), O_WRONLY | flags);
    if (descriptor < 0)
        return;
    struct stat opened{};
    struct stat named{};
    if (::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0
        && ::lstat(name.constData(), &named) == 0 && sameFile(opened, named))
        ::unlink(name.constData());
    ::close(descriptor);
}

// Writes all the bytes, at the offset or, where it is negative, at the file's position; false, with
// errno set, when a write fails.
bool writeAll(int descriptor, const char* bytes, qint64 size, qint64 offset = -1)
{
    while (size > 0) {
        const ssize_t written = offset < 0 ? ::write(descriptor, bytes, size_t(size))
                                           : ::pwrite(descriptor, bytes, size_t(size), off_t(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        bytes += written;
        size -= written;
        if (offset >= 0)
            offset += written;
    }
    return true;
}

// Reads the file from its start to its end; false, with errno set, when a read fails.
bool readAll(int descriptor, QByteArray& content)
{
    content.clear();
    char buffer[1 << 16];
    for (off_t offset = 0;;) {
        const ssize_t read = ::pread(descriptor, buffer, sizeof buffer, offset);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return false;
        if (read == 0)
            return true;
        content.append(buffer, read);
        offset += read;
    }
}

// Reads the file under a shared lock; 0, or the system's reason: filelock::kHeldByAnother where
// another program held the file beyond the wait.
int readLocked(const QString& fileName, QByteArray& content)
{
    const int descriptor = ::open(systemName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    const int error = filelock::lockWhole(descriptor, LOCK_SH) && readAll(descriptor, content) ? 0 : errno;
    ::close(descriptor);
    return error;
}

// False, with errno set, when the process may not make a file of that length.
bool withinFileSizeLimit(qint64 length)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && rlim_t(length) > limit.rlim_cur) {
        errno = EFBIG;
        return false;
    }
    return true;
}

// Makes sure that the disk has room for the file to grow from its old length to the new one, before
// any old byte changes. fallocate reserves the room without changing the length. Where the file
// system cannot reserve room (FUSE mounts, older NFS and exFAT answer EOPNOTSUPP), blanks written
// past the old end claim it, and go again when the disk has no room for all of them. False, with
// errno set, when the room is not there.
bool claimRoom(int descriptor, qint64 oldLength, qint64 length)
{
    if (length <= oldLength || ::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, off_t(oldLength), off_t(length - oldLength)) == 0)
        return true;
    if (errno != EOPNOTSUPP)
        return false;
    const QByteArray blanks(length - oldLength, ' ');
    if (writeAll(descriptor, blanks.constData(), blanks.size(), oldLength) && ::fsync(descriptor) == 0)
        return true;
    const int error = errno;
    (void)::ftruncate(descriptor, off_t(oldLength));
    errno = error;
    return false;
}

}

FileReplacement::FileReplacement(QString fileName, InPlace inPlace) : m_fileName(std::move(fileName)), m_inPlace(inPlace)
{
}

FileReplacement::~FileReplacement() { drop(); }

bool FileReplacement::open()
{
    const QFileInfo named(m_fileName);
    // A symbolic link keeps naming the same file: the file it leads to takes the content.
    m_target = named.isSymLink() && named.exists() ? named.canonicalFilePath() : m_fileName;
    const QFileInfo target(m_target);
    if (target.isDir())
        return fail(EISDIR);
    if (target.exists() && !hasWriteBits(m_target))
        return fail(EACCES);
    const QString folder = target.absolutePath();
    if (QFileInfo(folder).isDir() && !hasWriteBits(folder))
        return m_inPlace == InPlace::WhereFolderRefuses && target.exists() ? openInPlace() : fail(EACCES);
    return openBeside();
}

bool FileReplacement::openBeside()
{
    removeStaleTemporaries(m_target);
    struct stat old{};
    const bool exists = ::stat(systemName(m_target).constData(), &old) == 0;
    if (!exists && errno == ENAMETOOLONG)
        return fail(errno);
    for (int attempt = 0; m_descriptor < 0; ++attempt) {
        const QString name = temporaryNameFor(m_target);
        const int descriptor = ::open(systemName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST && attempt < 100)
                continue;
            const bool refused = errno == EACCES || errno == EPERM;
            return refused && exists && m_inPlace == InPlace::WhereFolderRefuses ? openInPlace() : fail(errno);
        }
        if (lockNewTemporary(descriptor)) {
            m_descriptor = descriptor;
            m_temporary = name;
        } else {
            ::close(descriptor); // a sweep removes it
            if (attempt == 100)
                return fail(EBUSY);
        }
    }
    // The new file keeps the old one's permissions. Where the file system has none of its own (a
    // FAT memory stick), the change fails harmlessly.
    if (exists)
        (void)::fchmod(m_descriptor, old.st_mode & 07777);
    return true;
}

bool FileReplacement::openInPlace()
{
    m_descriptor = ::open(systemName(m_target).constData(), O_RDWR | O_CLOEXEC);
    return (m_descriptor >= 0 && filelock::lockWhole(m_descriptor, LOCK_EX)) || fail(errno);
}

bool FileReplacement::readOldContent(QByteArray& content)
{
    if (m_descriptor < 0)
        return m_error.isEmpty() ? fail(EBADF) : false;
    if (m_temporary.isEmpty())
        return readAll(m_descriptor, content) || fail(errno);
    const int error = readLocked(m_target, content);
    if (error == ENOENT)
        content.clear();
    return error == 0 || error == ENOENT || fail(error);
}

bool FileReplacement::write(const char* bytes, qint64 size)
{
    if (m_descriptor < 0)
        return m_error.isEmpty() ? fail(EBADF) : false;
    if (m_temporary.isEmpty())
        m_inPlaceContent.append(bytes, size);
    else if (!writeAll(m_descriptor, bytes, size))
        return fail(errno);
    m_written += size;
    return true;
}

bool FileReplacement::commit()
{
    if (m_descriptor < 0)
        return m_error.isEmpty() ? fail(EBADF) : false;
    if (m_temporary.isEmpty())
        return commitInPlace();
    if (::fsync(m_descriptor) != 0)
        return fail(errno);
    // The rename comes while the lock is still held, so that no sweep can take the temporary file
    // away before it has the file's name.
    if (::rename(systemName(m_temporary).constData(), systemName(m_target).constData()) != 0)
        return fail(errno);
    m_temporary.clear();
    // The content is on the disk under its name; closing only lets go of the lock.
    ::close(m_descriptor);
    m_descriptor = -1;
    return true;
}

bool FileReplacement::commitInPlace()
{
    const qint64 length = m_inPlaceContent.size();
    struct stat old{};
    // The write covers the old length too: blanks go over the rest of a longer old content, and
    // beyond the file-size limit even an old byte cannot be written again.
    if (::fstat(m_descriptor, &old) != 0 || !withinFileSizeLimit(qMax<qint64>(length, old.st_size))
        || !claimRoom(m_descriptor, old.st_size, length))
        return fail(errno);
    // The new content and blanks over the rest of the old one in a single write, which a kill does
    // not cut within the first page of memory (4 KB): a file of one page never holds a mix of old and
    // new text. Then the cut to the new length drops the blanks. From here on a failure can leave
    // the file incomplete.
    m_overwriting = true;
    const qint64 oldRest = qMax<qint64>(0, qint64(old.st_size) - length);
    const QByteArray bytes = m_inPlaceContent + QByteArray(oldRest, ' ');
    if (!writeAll(m_descriptor, bytes.constData(), bytes.size(), 0) || ::fsync(m_descriptor) != 0)
        return fail(errno);
    if (oldRest > 0 && (::ftruncate(m_descriptor, off_t(length)) != 0 || ::fsync(m_descriptor) != 0))
        return fail(errno);
    // Every byte is on the disk; closing lets go of the lock.
    const int closed = ::close(m_descriptor);
    m_descriptor = -1;
    return closed == 0 || fail(errno);
}

bool FileReplacement::fail(int error)
{
    if (m_error.isEmpty()) {
        m_inUse = error == filelock::kHeldByAnother;
        m_error = qt_error_string(error);
        if (m_overwriting)
            m_error += QStringLiteral("; the file may now be incomplete");
    }
    drop();
    return false;
}

void FileReplacement::drop()
{
    if (!m_temporary.isEmpty())
        ::unlink(systemName(m_temporary).constData()); // still under the lock
    m_temporary.clear();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    m_inPlaceContent.clear();
}

void FileReplacement::removeStaleTemporaries(const QString& fileName)
{
    const QDir folder = QFileInfo(fileName).absoluteDir();
    if (!hasWriteBits(folder.path()))
        return;
    const QRegularExpression temporaryName(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(temporaryStem(fileName)) + QStringLiteral("[A-Za-z0-9]{%1}").arg(kTemporaryLetters)));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        if (temporaryName.match(name).hasMatch())
            removeUnlessHeld(folder.filePath(name));
}

EInOutError FileReplacement::failure(const EInOutError& otherwise) const
{
    return m_inUse ? fileInUseError(m_fileName) : otherwise;
}

bool readWholeFile(const QString& fileName, QByteArray& content)
{
    const int error = readLocked(fileName, content);
    if (error == filelock::kHeldByAnother)
        throw fileInUseError(fileName);
    return error == 0;
}

void writeWholeFile(const QString& fileName, const char* bytes, qint64 size)
{
    FileReplacement file(fileName);
    if (!file.open())
        throw file.error(QStringLiteral("create"));
    if (!file.write(bytes, size) || !file.commit())
        throw file.error(QStringLiteral("write"));
}
