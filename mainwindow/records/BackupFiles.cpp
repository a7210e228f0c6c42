#include "BackupFiles.h"

#include "Drives.h"
#include "FileReplacement.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

QString resolveFolder(const QString& text)
{
    return text.isEmpty() ? QString() : QDir(workingFolder()).absoluteFilePath(text);
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat first{};
    struct stat second{};
    return stat(QFile::encodeName(a).constData(), &first) == 0 && stat(QFile::encodeName(b).constData(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool copyOver(const QString& source, const QString& target)
{
    QFile in(source);
    FileReplacement out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open())
        return false;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 read;
    while ((read = in.read(buffer.data(), buffer.size())) > 0)
        if (!out.write(buffer.constData(), read))
            return false; // the temporary file goes, the target stays
    return read == 0 && out.commit();
}
