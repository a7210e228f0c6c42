#include "permissions.h"

#include <QFile>

bool hasWriteBits(const QString& path)
{
    constexpr auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return (QFile::permissions(path) & writeBits) != 0;
}
