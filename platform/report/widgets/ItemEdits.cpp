#include "ItemEdits.h"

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
    return false;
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
    case ItemProperty::Y: break;
    case ItemProperty::Width: item.rect.setWidth(qMax(minimum, value.toInt())); break;
    case ItemProperty::Height: item.rect.setHeight(qMax(minimum, value.toInt())); break;
    case ItemProperty::Text: item.text = value.toString(); break;
    case ItemProperty::FontFamily:
        if (!value.toString().isEmpty())
            item.fontFamily = value.toString();
        break;
    case ItemProperty::FontPoints: item.fontPoints = qBound(1.0, value.toDouble(), 200.0); break;
    case ItemProperty::Bold: item.bold = value.toBool(); break;
    case ItemProperty::HorizontalAlignment:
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
    if (property == ItemProperty::X || property == ItemProperty::Y) {
        QList<QRect> rects;
        for (const TemplateItem& item : items)
            rects.append(item.rect);
        const QPoint edge = edgeOf(rects);
        const QPoint wanted = property == ItemProperty::X ? QPoint(value.toInt() - edge.x(), 0)
                                                         : QPoint(0, value.toInt() - edge.y());
        const QPoint offset = offsetWithinPage(rects, wanted, page);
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
    for (const QRect& rect : rects)
        edge = QPoint(qMin(edge.x(), rect.x()), qMin(edge.y(), rect.y()));
    return edge;
}

QPoint farthestEdge(const QList<QRect>& rects, QSize page)
{
    const QPoint edge = edgeOf(rects);
    QPoint farthestStart = edge;
    for (const QRect& rect : rects)
        farthestStart = QPoint(qMax(farthestStart.x(), rect.x()), qMax(farthestStart.y(), rect.y()));
    return QPoint(farthestItemPosition(page.width()), farthestItemPosition(page.height())) - (farthestStart - edge);
}

QPoint offsetWithinPage(const QList<QRect>& rects, QPoint offset, QSize page)
{
    const QPoint edge = edgeOf(rects);
    const QPoint farthest = farthestEdge(rects, page);
    return QPoint(qBound(-edge.x(), offset.x(), farthest.x() - edge.x()), qBound(-edge.y(), offset.y(), farthest.y() - edge.y()));
}
