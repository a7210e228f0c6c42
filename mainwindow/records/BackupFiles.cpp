/*
 * Provides the file helpers of the backup. They resolve a folder text against the working folder
 * and compare two names by device and inode. They copy a file over a target through a
 * FileReplacement, running a check before the commit. They test a database copy by opening it with
 * its key and running a quick check.
 */
#include "BackupFiles.h"

#include "Drives.h"
#include "FileReplacement.h"
#include "db.h"
#include "errors.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

QString resolveFolder(const QString& text)
{
    // For example, "bak" with the working folder "/home/a" gives "/home/a/bak"; an absolute text
    // comes back unchanged.
    return text.isEmpty() ? QString() : QDir(workingFolder()).absoluteFilePath(text);
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat first{};
    struct stat second{};
    // stat follows symbolic links; both calls must succeed before the ids are compared.
    return stat(QFile::encodeName(a).constData(), &first) == 0 && stat(QFile::encodeName(b).constData(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

QString copyOver(const QString& source, const QString& target, const CopyCheck& check)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    FileReplacement out(target);
    if (!out.open())
        return out.errorString();
    // Copies in 64 KiB chunks; the loop stops at 0 (end of file) or -1 (read error).
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 read;
    while ((read = in.read(buffer.data(), buffer.size())) > 0)
        if (!out.write(buffer.constData(), read))
            return out.errorString(); // the temporary file goes, the target stays
    if (read < 0)
        return in.errorString();
    // The check sees the fully written temporary file, before it takes the target's name.
    if (const QString refused = check(out.temporaryFileName()); !refused.isEmpty())
        return refused;
    return out.commit() ? QString() : out.errorString();
}

QString backupDamage(const QString& copy, const QString& key)
{
    QString damage;
    try {
        Connection database;
        database.openForReading(copy, key);
        damage = database.quickCheck();
    } catch (const EDatabaseError& error) {
        // A failure to open and damage found by quickCheck both become the returned text; an empty
        // quickCheck result means no damage.
        damage = error.message();
    }
    return damage.isEmpty() ? QString() : QStringLiteral("数据库文件已损坏：") + damage;
}
