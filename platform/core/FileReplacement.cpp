#include "FileReplacement.h"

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

QString temporaryNameFor(const QString& target)
{
    const qsizetype nameStart = target.lastIndexOf(QLatin1Char('/')) + 1;
    QString name = target.left(nameStart) + QLatin1Char('.') + target.mid(nameStart) + kTemporaryMark;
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

// Removes the temporary file when no writer holds its lock, and only the file that was locked.
void removeUnlessHeld(const QString& path)
{
    const QByteArray name = systemName(path);
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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
    return m_descriptor >= 0 || fail(errno);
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
    const QByteArray& content = m_inPlaceContent;
    const qint64 length = content.size();
    struct stat old{};
    if (::fstat(m_descriptor, &old) != 0 || !withinFileSizeLimit(length))
        return fail(errno);
    // The room for the whole new content first: a disk without it refuses here, before the first
    // old byte changes.
    if (length > 0 && ::fallocate(m_descriptor, FALLOC_FL_KEEP_SIZE, 0, off_t(length)) != 0)
        return fail(errno);
    // Blanks over the rest of the old content, so that the file never holds a mix of old and new
    // text, then the cut to the new length.
    const QByteArray blanks(qMax<qint64>(0, qint64(old.st_size) - length), ' ');
    if (!writeAll(m_descriptor, content.constData(), length, 0) || !writeAll(m_descriptor, blanks.constData(), blanks.size(), length)
        || ::fsync(m_descriptor) != 0 || ::ftruncate(m_descriptor, off_t(length)) != 0 || ::fsync(m_descriptor) != 0)
        return fail(errno);
    const int closed = ::close(m_descriptor);
    m_descriptor = -1;
    return closed == 0 || fail(errno);
}

bool FileReplacement::fail(int error)
{
    if (m_error.isEmpty())
        m_error = qt_error_string(error);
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
        QStringLiteral("\\.") + QRegularExpression::escape(QFileInfo(fileName).fileName() + kTemporaryMark)
        + QStringLiteral("[A-Za-z0-9]{%1}").arg(kTemporaryLetters)));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        if (temporaryName.match(name).hasMatch())
            removeUnlessHeld(folder.filePath(name));
}

void writeWholeFile(const QString& fileName, const char* bytes, qint64 size)
{
    FileReplacement file(fileName);
    if (!file.open())
        throw file.error(QStringLiteral("create"));
    if (!file.write(bytes, size) || !file.commit())
        throw file.error(QStringLiteral("write"));
}
