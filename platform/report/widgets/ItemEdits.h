#pragma once

#include "ReportTemplate.h"

#include <QVariant>
#include <functional>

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

// The item's value of the property (for an alignment, its horizontal or vertical flag).
QVariant propertyValue(const TemplateItem& item, ItemProperty property);
// Whether any of the items has the property.
bool anyHasProperty(const QList<const TemplateItem*>& items, ItemProperty property);
// The value of the property that every one of the items that have it shares; an invalid QVariant
// where they differ or none of them has it.
QVariant sharedValue(const QList<const TemplateItem*>& items, ItemProperty property);

// The items with the property set to the value, kept within what a template file accepts on a page
// of the size (positions within fileReach, a size of at least minimumSize). A position moves the items together: the left (or top) edge of them all goes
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
// The farthest point that a rectangle's top-left corner may go to.
using Reach = std::function<QPoint(const QRect& rect)>;
// Where a template file holds an item on a page of the size: its top-left corner up to
// farthestItemPosition, the same for every item.
Reach fileReach(QSize page);
// Where a drag leaves an item on a page of the size: wholly on the page where it fits, and a
// picture as wide or as tall as the page, or more, with its top-left corner on the page. Beyond
// the page the mouse would lose the item in the grey.
Reach pageReach(QSize page);
// The offset cut back for all the rectangles alike, so that each one moved by it keeps its top-left
// corner between the page's left and top edges and its reach (one that lies beyond its reach
// already goes no farther). The rectangles thus move as one and keep their layout.
QPoint offsetWithin(const QList<QRect>& rects, QPoint offset, const Reach& reach);
// The farthest that the edge of the rectangles may go right and down by offsetWithin.
QPoint farthestEdge(const QList<QRect>& rects, const Reach& reach);
