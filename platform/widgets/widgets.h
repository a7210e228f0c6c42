#pragma once

#include <QFont>
#include <QString>

// Small helpers for building the program's windows.

// The Song-style font (宋体) of the program's windows, at a size in pixels.
inline QFont songFont(int pixelSize)
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(pixelSize);
    return font;
}

// Gives a control its name, by which the program's code, tests and tools find it.
template <class Widget>
Widget* named(Widget* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}
