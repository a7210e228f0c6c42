#pragma once

#include <QString>

// The path with "/" at its end, unless it ends with one already: a folder's path that a name can
// follow.
inline QString withTrailingSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// The longest file name, in bytes of the system's encoding, that the folder's file system holds.
qsizetype fileNameLimit(const QString& folder);

// The name cut at its end to whole characters, so that it takes at most the bytes given in the
// system's encoding.
QString cutToBytes(QString name, qsizetype bytes);
