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

// The items with the property set to the value, kept within what a template file accepts on a page
// of the size (positions from the page's left and top edges to farthestItemPosition, a size of at
// least minimumSize). A position moves the items together: the left (or top) edge of them all goes
// to the value, each item keeping its distance from the others. Any other property is set on each
// item that has it; the others come back unchanged.
QList<TemplateItem> withProperty(QList<TemplateItem> items, ItemProperty property, const QVariant& value, QSize page);

// The smallest width and height of an item: a line may be flat, every other item needs its area.
int minimumSize(TemplateItem::Kind kind);

// The rectangle with the given edges moved by the offset, each side kept at least minimum long
// and the left and top edges on the page.
QRect resizedRect(const QRect& rect, Qt::Edges edges, QPoint offset, int minimum);

// The left and top edges of the rectangles together.
QPoint edgeOf(const QList<QRect>& rects);
// The farthest that the edge of the rectangles may go right and down, each rectangle keeping its
// place among the others and staying where a template file holds it on a page of the size.
QPoint farthestEdge(const QList<QRect>& rects, QSize page);
// The offset cut back so that the rectangles moved by it stay between the page's left and top edges
// and their farthest edge.
QPoint offsetWithinPage(const QList<QRect>& rects, QPoint offset, QSize page);
