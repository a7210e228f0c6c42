#pragma once

#include <QList>
#include <QString>

// Drive letters over the mounted volumes, for the folder chooser's drive box. The volume that holds
// the home folder is drive "c"; the other volumes follow as "d", "e", ... in the order of their
// mount points. Removable and CD-ROM volumes are told apart by the kernel's view of their device.

enum class DriveType { Fixed, Removable, CdRom };

// One mounted volume.
struct Volume
{
    QString root;  // the mount point, such as "/" or "/media/usb"
    QString label; // the volume's name; may be empty
    DriveType type = DriveType::Fixed;
};

// A volume under its drive letter.
struct Drive
{
    QChar letter;
    Volume volume;

    // As the drive box shows it: "c: [label] /media/usb".
    QString text() const;
};

// The kind of a device such as "/dev/sr0" or "/dev/sdb1", read from the kernel's block devices
// (sysClassBlock stands for "/sys/class/block"): sr* is a CD-ROM, a disk that the kernel marks
// removable (or a partition of one) is removable, everything else fixed.
DriveType driveTypeOfDevice(const QString& device, const QString& sysClassBlock = QStringLiteral("/sys/class/block"));

// The volumes on block devices, or those a test put in place.
QList<Volume> mountedVolumes();
// Puts volumes in place of the system's; an empty list returns to the system's.
void setMountedVolumes(const QList<Volume>& volumes);

// The letters of the volumes: "c" for the one that holds the home folder (the first when none
// does), then "d" onwards, at most up to "z".
QList<Drive> driveLetters(const QList<Volume>& volumes, const QString& homeFolder);

// The index of the drive that holds a path (an absolute, clean path): the one with the longest
// mount point that contains it; -1 when none does.
int driveOf(const QList<Drive>& drives, const QString& path);

// The folder that relative folder texts start from: the process's current folder until the folder
// chooser opens another one. The process's own current folder is left alone, so that no volume is
// held busy by it.
QString workingFolder();
void setWorkingFolder(const QString& folder);
