#pragma once

#include <QString>

// True when a file or folder has any write permission bit. Without one it counts as read-only for
// every user: the bits are looked at, not the access of the current user, who may be the
// administrator.
bool hasWriteBits(const QString& path);
