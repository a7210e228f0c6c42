/*
 * Turns the designer's edits into new template item values, kept within what a template file and
 * the page allow. hasProperty decides which kinds carry a property; propertyValue and sharedValue
 * read values for display, and withProperty writes one back. X and Y go through a group move, so
 * several items shift as one. offsetWithin is the core of every move: it clamps one offset against
 * all rectangles with a Reach built by fileReach or pageReach. farthestEdge reuses it to find how
 * far the group's edge may go.
 */
#include "ItemEdits.h"

#include <algorithm>
#include <limits>

bool hasProperty(TemplateItem::Kind kind, ItemProperty property)
{
    switch (property) {
    case ItemProperty::X:
    case ItemProperty::Y:
    case ItemProperty::Width:
    case ItemProperty::Height:
    case ItemProperty::Printable: return true;
    case ItemProperty::Text:
    case ItemProperty::FontFamily:
    case ItemProperty::FontPoints:
    case ItemProperty::Bold:
    case ItemProperty::HorizontalAlignment:
    case ItemProperty::VerticalAlignment: return kind == TemplateItem::Kind::Text;
    case ItemProperty::LineWidth: return kind == TemplateItem::Kind::Line || kind == TemplateItem::Kind::Rect;
    }
    // A value outside the enumeration has no property.
    return false;
}

QVariant propertyValue(const TemplateItem& item, ItemProperty property)
{
    switch (property) {
    case ItemProperty::X: return item.rect.x();
    case ItemProperty::Y: return item.rect.y();
    case ItemProperty::Width: return item.rect.width();
    case ItemProperty::Height: return item.rect.height();
    case ItemProperty::Text: return item.text;
    case ItemProperty::FontFamily: return item.fontFamily;
    case ItemProperty::FontPoints: return item.fontPoints;
    case ItemProperty::Bold: return item.bold;
    // Only one axis's bits are returned, as an int, so items that differ on the other axis still
    // share this value, and it matches the data the panel's alignment boxes hold.
    case ItemProperty::HorizontalAlignment: return int(item.alignment & Qt::AlignHorizontal_Mask);
    case ItemProperty::VerticalAlignment: return int(item.alignment & Qt::AlignVertical_Mask);
    case ItemProperty::LineWidth: return item.lineWidth;
    case ItemProperty::Printable: return item.printable;
    }
    return {};
}

bool anyHasProperty(const QList<const TemplateItem*>& items, ItemProperty property)
{
    return std::any_of(items.begin(), items.end(),
                       [property](const TemplateItem* item) { return hasProperty(item->kind, property); });
}

QVariant sharedValue(const QList<const TemplateItem*>& items, ItemProperty property)
{
    QVariant shared;
    for (const TemplateItem* item : items) {
        if (!hasProperty(item->kind, property))
            continue;
        const QVariant value = propertyValue(*item, property);
        // Items without the property are skipped. The first value seen becomes shared, and any
        // later one that differs ends with an invalid value: font points 10, 10, 12 give invalid.
        if (shared.isValid() && shared != value)
            return {};
        shared = value;
    }
    return shared;
}

namespace {

// The item with a property other than its position set to the value.
TemplateItem itemWithProperty(TemplateItem item, ItemProperty property, const QVariant& value)
{
    if (!hasProperty(item.kind, property))
        return item;
    const int minimum = minimumSize(item.kind);
    switch (property) {
    case ItemProperty::X:
    // Positions are left to withProperty, which moves the whole group at once.
    case ItemProperty::Y: break;
    // A width below the kind's minimum is raised to it: 0 stays 0 for a line but becomes 1 for a
    // rectangle.
    case ItemProperty::Width: item.rect.setWidth(qMax(minimum, value.toInt())); break;
    case ItemProperty::Height: item.rect.setHeight(qMax(minimum, value.toInt())); break;
    case ItemProperty::Text: item.text = value.toString(); break;
    case ItemProperty::FontFamily:
        // An empty family, as while the font box is cleared during typing, leaves the item's
        // family as it was.
        if (!value.toString().isEmpty())
            item.fontFamily = value.toString();
        break;
    case ItemProperty::FontPoints: item.fontPoints = qBound(1.0, value.toDouble(), 200.0); break;
    case ItemProperty::Bold: item.bold = value.toBool(); break;
    case ItemProperty::HorizontalAlignment:
        // The other axis's bits are kept: AlignRight set on AlignLeft|AlignBottom gives
        // AlignRight|AlignBottom.
        item.alignment = (item.alignment & ~Qt::AlignHorizontal_Mask) | Qt::Alignment(value.toInt());
        break;
    case ItemProperty::VerticalAlignment:
        item.alignment = (item.alignment & ~Qt::AlignVertical_Mask) | Qt::Alignment(value.toInt());
        break;
    case ItemProperty::LineWidth: item.lineWidth = qMax(1, value.toInt()); break;
    case ItemProperty::Printable: item.printable = value.toBool(); break;
    }
    return item;
}

}

QList<TemplateItem> withProperty(QList<TemplateItem> items, ItemProperty property, const QVariant& value, QSize page)
{
    // Items at x 100 and 300 with value 50 have edge 100 and a wanted offset of -50, so they land
    // at 50 and 250. A value of -20 wants -120, which is cut to -100, so the edge lands at 0.
    if (property == ItemProperty::X || property == ItemProperty::Y) {
        QList<QRect> rects;
        for (const TemplateItem& item : items)
            rects.append(item.rect);
        const QPoint edge = edgeOf(rects);
        const QPoint wanted = property == ItemProperty::X ? QPoint(value.toInt() - edge.x(), 0)
                                                         : QPoint(0, value.toInt() - edge.y());
        const QPoint offset = offsetWithin(rects, wanted, fileReach(page));
        for (TemplateItem& item : items)
            item.rect.translate(offset);
        return items;
    }
    for (TemplateItem& item : items)
        item = itemWithProperty(item, property, value);
    return items;
}

int minimumSize(TemplateItem::Kind kind)
{
    return kind == TemplateItem::Kind::Line ? 0 : 1;
}

QRect resizedRect(const QRect& rect, Qt::Edges edges, QPoint offset, int minimum)
{
    // Working on edges lets each side move alone; the right and bottom edges read left and top
    // after these have moved.
    int left = rect.x();
    int top = rect.y();
    int right = rect.x() + rect.width();
    int bottom = rect.y() + rect.height();
    if (edges & Qt::LeftEdge)
        left = qBound(0, left + offset.x(), right - minimum);
    if (edges & Qt::RightEdge)
        right = qMax(left + minimum, right + offset.x());
    if (edges & Qt::TopEdge)
        top = qBound(0, top + offset.y(), bottom - minimum);
    if (edges & Qt::BottomEdge)
        bottom = qMax(top + minimum, bottom + offset.y());
    return QRect(left, top, right - left, bottom - top);
}

QPoint edgeOf(const QList<QRect>& rects)
{
    if (rects.isEmpty())
        return {};
    QPoint edge = rects.first().topLeft();
    // x and y are taken apart, so (100,50) and (40,200) give (40,50), the corner of neither
    // rectangle.
    for (const QRect& rect : rects)
        edge = QPoint(qMin(edge.x(), rect.x()), qMin(edge.y(), rect.y()));
    return edge;
}

Reach fileReach(QSize page)
{
    const QPoint farthest(farthestItemPosition(page.width()), farthestItemPosition(page.height()));
    return [farthest](const QRect&) { return farthest; };
}

Reach pageReach(QSize page)
{
    return [page](const QRect& rect) {
        // A rectangle 500 wide on a 2100 page may reach 1600 and stay wholly on it; one 2500 wide
        // may reach 2100.
        const auto reach = [](int length, int pageLength) { return length < pageLength ? pageLength - length : pageLength; };
        return QPoint(reach(rect.width(), page.width()), reach(rect.height(), page.height()));
    };
}

QPoint offsetWithin(const QList<QRect>& rects, QPoint offset, const Reach& reach)
{
    // What every rectangle allows: back to the edge, on to its reach.
    QPoint back(std::numeric_limits<int>::min(), std::numeric_limits<int>::min());
    QPoint on(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    for (const QRect& rect : rects) {
        const QPoint farthest = reach(rect);
        // The rectangle nearest the edge decides how far back the group may go; one already past
        // the edge allows no move back.
        back = QPoint(qMax(back.x(), qMin(0, -rect.x())), qMax(back.y(), qMin(0, -rect.y())));
        // The smallest room to a reach decides how far on the group may go; one beyond its reach
        // gives 0 rather than pulling the group back. x 100 and 1500 with reach 1600 give back
        // -100 and on 100, so an offset of 300 becomes 100.
        on = QPoint(qMin(on.x(), qMax(0, farthest.x() - rect.x())), qMin(on.y(), qMax(0, farthest.y() - rect.y())));
    }
    // Without rectangles the bounds stay at the integer limits and would let any offset through.
    if (rects.isEmpty())
        return {};
    return QPoint(qBound(back.x(), offset.x(), on.x()), qBound(back.y(), offset.y(), on.y()));
}

QPoint farthestEdge(const QList<QRect>& rects, const Reach& reach)
{
    // The largest offset is cut to the room left. In the example above this gives edge 100 plus
    // 100, so 200.
    const QPoint furthest(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    return edgeOf(rects) + offsetWithin(rects, furthest, reach);
}
