/*
 * Maps the mounted volumes to drive letters for the folder chooser. systemVolumes keeps the mounts
 * on /dev block devices other than squashfs, plus the volume holding the home folder, and typed
 * each one by reading /sys. driveLetters sorts the volumes by mount point, moves the home volume
 * to the front and letters them from c. Two file globals let a test replace the volume list and
 * let the chooser set a working folder.
 */
#include "Drives.h"

#include "paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>

namespace {

// Left empty, the system's volumes are read anew on every call to mountedVolumes.
QList<Volume> g_volumes;
QString g_workingFolder;

QByteArray firstLine(const QString& fileName)
{
    QFile file(fileName);
    // trimmed drops the newline, so a file reading "1\n" compares equal to "1".
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray();
}

bool contains(const QString& root, const QString& path)
{
    // Testing against the root with a trailing slash keeps "/media/usb2" from counting as inside
    // "/media/usb".
    return path == root || path.startsWith(withTrailingSlash(root));
}

QList<Volume> systemVolumes()
{
    QList<Volume> volumes;
    const QString homeRoot = QStorageInfo(QDir::homePath()).rootPath();
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        const QString device = QString::fromLocal8Bit(storage.device());
        // Loop-mounted squashfs images have a /dev device but are left out.
        const bool onBlockDevice = device.startsWith(QLatin1String("/dev/")) && storage.fileSystemType() != "squashfs";
        // A mount that is not on a block device is kept only when it holds the home folder.
        if (!storage.isValid() || (!onBlockDevice && storage.rootPath() != homeRoot))
            continue;
        volumes.append({storage.rootPath(), storage.name(), driveTypeOfDevice(device)});
    }
    return volumes;
}

}

QString Drive::text() const
{
    // For example, letter d, label "USB" and root "/media/usb" give "d: [USB] /media/usb"; with an
    // empty label it is "d: /media/usb".
    const QString name = volume.label.isEmpty() ? QString() : QStringLiteral("[%1] ").arg(volume.label);
    return QStringLiteral("%1: %2%3").arg(letter, name, volume.root);
}

DriveType driveTypeOfDevice(const QString& device, const QString& sysClassBlock)
{
    const QString name = QFileInfo(device).fileName();
    if (name.isEmpty())
        return DriveType::Fixed;
    if (name.startsWith(QLatin1String("sr")))
        return DriveType::CdRom;
    // Resolves the /sys entry's link to the device's own folder; the result is empty when the
    // device has no entry.
    QString disk = QFileInfo(sysClassBlock + QLatin1Char('/') + name).canonicalFilePath();
    if (disk.isEmpty())
        return DriveType::Fixed;
    // A partition's folder holds a "partition" file and sits inside its disk's folder, which
    // carries the removable flag. For example, sdb1 resolves to …/sdb/sdb1, and the code reads
    // …/sdb/removable.
    if (QFileInfo::exists(disk + QStringLiteral("/partition")))
        disk = QFileInfo(disk).path();
    return firstLine(disk + QStringLiteral("/removable")) == "1" ? DriveType::Removable : DriveType::Fixed;
}

QList<Volume> mountedVolumes() { return g_volumes.isEmpty() ? systemVolumes() : g_volumes; }

void setMountedVolumes(const QList<Volume>& volumes) { g_volumes = volumes; }

QList<Drive> driveLetters(const QList<Volume>& volumes, const QString& homeFolder)
{
    QList<Volume> ordered = volumes;
    std::sort(ordered.begin(), ordered.end(), [](const Volume& a, const Volume& b) { return a.root < b.root; });
    QList<Drive> drives;
    for (const Volume& volume : ordered)
        drives.append({QChar(), volume});
    // -1 (no volume holds home) and 0 (it already sorts first) both leave the order as sorted.
    const int home = driveOf(drives, QDir::cleanPath(homeFolder));
    if (home > 0)
        drives.move(home, 0);
    // Keeps at most 'z' - 'c' + 1 = 24 drives; because this comes after the move, the home volume
    // is never the one cut.
    drives = drives.mid(0, 'z' - 'c' + 1);
    for (int i = 0; i < drives.size(); ++i)
        drives[i].letter = QChar(u'c' + i);
    return drives;
}

int driveOf(const QList<Drive>& drives, const QString& path)
{
    int found = -1;
    // The longest containing root wins. For example, "/" and "/home" both contain "/home/a", and
    // "/home" is chosen; on equal lengths the earlier drive stays.
    for (int i = 0; i < drives.size(); ++i)
        if (contains(drives[i].volume.root, path)
            && (found < 0 || drives[i].volume.root.size() > drives[found].volume.root.size()))
            found = i;
    return found;
}

// Falls back to the process's current folder while no folder has been set.
QString workingFolder() { return g_workingFolder.isEmpty() ? QDir::currentPath() : g_workingFolder; }

void setWorkingFolder(const QString& folder) { g_workingFolder = folder; }
