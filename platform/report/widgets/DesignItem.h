#pragma once

#include "ReportPages.h"

#include <QGraphicsRectItem>

class ResizeHandle;

// One template item on the design page, in the page's 0.1 mm. Its position is the item's top-left
// corner. It draws through paintItem, so it looks as it prints, and marks what paper does not
// show: items that do not print (tinted, with a dashed outline), the boxes of texts, the selection
// and its resize handles.
class DesignItem : public QGraphicsItem
{
public:
    explicit DesignItem(const TemplateItem& item);

    // The item as the template holds it; with a row its fields show that row's values.
    void setItem(const TemplateItem& item, const ReportRow* row);
    const TemplateItem& item() const { return m_item; }
    // What the page shows: the fields filled in, the rectangle a handle drags it to.
    const TemplateItem& shown() const { return m_shown; }
    // Shows the item in another rectangle without changing the template, while a handle drags.
    void showRect(const QRect& rect);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    // Keeps dragged positions on whole 0.1 mm and on the page; shows the handles of a selected item.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    QRectF localBox() const;
    void paintMarks(QPainter& painter) const;
    void placeHandles();

    TemplateItem m_item;
    TemplateItem m_shown;
    QList<ResizeHandle*> m_handles;
};

// A small square on an edge or a corner of a selected item that the mouse drags to resize it. It
// keeps its size on the screen at every zoom.
class ResizeHandle : public QGraphicsRectItem
{
public:
    ResizeHandle(Qt::Edges edges, DesignItem* owner);
    Qt::Edges edges() const { return m_edges; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    DesignItem* owner() const { return static_cast<DesignItem*>(parentItem()); }

    Qt::Edges m_edges;
    QPointF m_pressedAt;
    QRect m_startRect;
};
