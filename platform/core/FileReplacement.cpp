#include "FileReplacement.h"

#include "permissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kTemporaryLetters = 6;

QByteArray systemName(const QString& fileName) { return QFile::encodeName(fileName); }

QString temporaryNameFor(const QString& target)
{
    QString name = target + QLatin1Char('.');
    for (int i = 0; i < kTemporaryLetters; ++i) {
        const int letter = int(QRandomGenerator::global()->bounded(52));
        name += QLatin1Char(letter < 26 ? char('a' + letter) : char('A' + letter - 26));
    }
    return name;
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
        m_descriptor = ::open(systemName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_descriptor >= 0) {
            m_temporary = name;
        } else if (errno != EEXIST || attempt == 100) {
            const bool refused = errno == EACCES || errno == EPERM;
            return refused && exists && m_inPlace == InPlace::WhereFolderRefuses ? openInPlace() : fail(errno);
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
    struct stat old{};
    if (m_descriptor < 0 || ::fstat(m_descriptor, &old) != 0)
        return fail(errno);
    m_oldSize = old.st_size;
    return true;
}

bool FileReplacement::write(const char* bytes, qint64 size)
{
    if (m_descriptor < 0)
        return m_error.isEmpty() ? fail(EBADF) : false;
    while (size > 0) {
        const ssize_t written = ::write(m_descriptor, bytes, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return fail(written < 0 ? errno : EIO);
        bytes += written;
        size -= written;
        m_written += written;
    }
    return true;
}

bool FileReplacement::commit()
{
    if (m_descriptor < 0)
        return m_error.isEmpty() ? fail(EBADF) : false;
    if (m_temporary.isEmpty()) {
        // In place: blanks over the rest of the old content first, so that the file never holds a
        // mix of old and new text, then the cut to the new length.
        const qint64 length = m_written;
        if (!write(QByteArray(qMax<qint64>(0, m_oldSize - length), ' ')))
            return false;
        if (::fsync(m_descriptor) != 0 || ::ftruncate(m_descriptor, length) != 0)
            return fail(errno);
    }
    if (::fsync(m_descriptor) != 0)
        return fail(errno);
    const int closed = ::close(m_descriptor);
    m_descriptor = -1;
    if (closed != 0)
        return fail(errno);
    if (!m_temporary.isEmpty() && ::rename(systemName(m_temporary).constData(), systemName(m_target).constData()) != 0)
        return fail(errno);
    m_temporary.clear();
    return true;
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
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    if (!m_temporary.isEmpty())
        ::unlink(systemName(m_temporary).constData());
    m_temporary.clear();
}

void FileReplacement::removeStaleTemporaries(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QDir folder = info.absoluteDir();
    if (!hasWriteBits(folder.path()))
        return;
    const QRegularExpression temporaryName(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.fileName()) + QStringLiteral("\\.[A-Za-z]{%1}").arg(kTemporaryLetters)));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        if (temporaryName.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
}

void writeWholeFile(const QString& fileName, const char* bytes, qint64 size)
{
    FileReplacement file(fileName);
    if (!file.open())
        throw file.error(QStringLiteral("create"));
    if (!file.write(bytes, size) || !file.commit())
        throw file.error(QStringLiteral("write"));
}
