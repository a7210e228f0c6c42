#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QWidget>

// The widget lies whole within each of its parents up to its window, so none of it is cut off.
inline bool wholeInWindow(const QWidget* widget)
{
    for (const QWidget* inner = widget; !inner->isWindow(); inner = inner->parentWidget()) {
        if (!inner->parentWidget()->rect().contains(inner->geometry()))
            return false;
    }
    return true;
}

// A part of a grid or of a combo box (a header button, the box's own edit), which that control
// lays out itself.
inline bool insideCompoundControl(const QWidget* widget)
{
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(parent) || qobject_cast<const QComboBox*>(parent))
            return true;
    }
    return false;
}
