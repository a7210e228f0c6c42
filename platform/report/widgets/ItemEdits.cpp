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

TemplateItem withProperty(TemplateItem item, ItemProperty property, const QVariant& value)
{
    if (!hasProperty(item.kind, property))
        return item;
    const int minimum = minimumSize(item.kind);
    switch (property) {
    case ItemProperty::X: item.rect.moveLeft(qMax(0, value.toInt())); break;
    case ItemProperty::Y: item.rect.moveTop(qMax(0, value.toInt())); break;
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

QPoint offsetWithinPage(const QList<QRect>& rects, QPoint offset)
{
    for (const QRect& rect : rects)
        offset = QPoint(qMax(offset.x(), -rect.x()), qMax(offset.y(), -rect.y()));
    return offset;
}
