#pragma once

#include <QFont>

// The Song-style font (宋体) of the program's windows, at a size in pixels.
inline QFont songFont(int pixelSize)
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(pixelSize);
    return font;
}
