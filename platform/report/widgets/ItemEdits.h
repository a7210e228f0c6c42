#pragma once

#include "ReportTemplate.h"

#include <QVariant>

// What the designer can change on a template item, and the limits a template file sets on it.

enum class ItemProperty {
    X,
    Y,
    Width,
    Height,
    Text,
    FontFamily,
    FontPoints,
    Bold,
    HorizontalAlignment, // Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight
    VerticalAlignment,   // Qt::AlignTop, Qt::AlignVCenter or Qt::AlignBottom
    LineWidth,
    Printable,
};

// Whether items of the kind have the property. The others keep its default, since their template
// file does not hold it.
bool hasProperty(TemplateItem::Kind kind, ItemProperty property);

// The item with the property set to the value, kept within what a template file accepts (no
// position left of or above the page, a size of at least minimumSize). An item without the
// property comes back unchanged.
TemplateItem withProperty(TemplateItem item, ItemProperty property, const QVariant& value);

// The smallest width and height of an item: a line may be flat, every other item needs its area.
int minimumSize(TemplateItem::Kind kind);

// The rectangle with the given edges moved by the offset, each side kept at least minimum long
// and the left and top edges on the page.
QRect resizedRect(const QRect& rect, Qt::Edges edges, QPoint offset, int minimum);

// The offset cut back so that none of the rectangles leaves the page to the left or the top.
QPoint offsetWithinPage(const QList<QRect>& rects, QPoint offset);
