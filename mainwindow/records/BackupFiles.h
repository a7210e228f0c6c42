#pragma once

#include <QString>
#include <functional>

// The file work of the backup.

// The folder that a folder text names: a text that is not an absolute path starts from the working
// folder; an empty text names no folder (empty).
QString resolveFolder(const QString& text);

// True when both names reach one and the same file (device and inode), however they are spelled:
// relative parts, symbolic links and hard links included. False when either does not exist.
bool sameFile(const QString& a, const QString& b);

// Why a copy may not take the target's name; empty when it may.
using CopyCheck = std::function<QString(const QString& copy)>;

// Copies source over target as a FileReplacement: the copy is written beside the target, checked,
// and takes the target's name only once it is whole, on the disk and passed the check, so that a
// failed or refused copy (a full disk among it) leaves an earlier target as it was and no copy
// beside it. A target without write bits, a folder in the target's place, and a folder without
// write bits refuse the copy, for the administrator too. Returns why the copy was not made (the
// system's reason or the check's); empty when it was made.
QString copyOver(const QString& source, const QString& target, const CopyCheck& check);

// Why a copy of the database file may not stand as its backup: it does not open with the key, or
// SQLite's quick check finds damage. Empty when it may.
QString backupDamage(const QString& copy, const QString& key);
