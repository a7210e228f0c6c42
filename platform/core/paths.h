#pragma once

#include <QString>

// The path with "/" at its end, unless it ends with one already: a folder's path that a name can
// follow.
inline QString withTrailingSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}
