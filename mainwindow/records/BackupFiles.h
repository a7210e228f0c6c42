#pragma once

#include <QString>

// The file work of the backup.

// The folder that a folder text names: a text that is not an absolute path starts from the working
// folder; an empty text names no folder (empty).
QString resolveFolder(const QString& text);

// True when both names reach one and the same file (device and inode), however they are spelled:
// relative parts, symbolic links and hard links included. False when either does not exist.
bool sameFile(const QString& a, const QString& b);

// Copies source over target as a FileReplacement: the copy takes the target's name only once it is
// whole and on the disk, so that a failed copy (a full disk among it) leaves an earlier target as it
// was. A target without write bits, a folder in the target's place, and a folder without write bits
// refuse the copy, for the administrator too. Returns false when the copy was not made.
bool copyOver(const QString& source, const QString& target);
