#pragma once

#include "ReportPages.h"

#include <QGraphicsRectItem>

class ResizeHandle;

// One template item on the design page, in the page's 0.1 mm. Its position is the item's top-left
// corner. It draws through paintItem, so it looks as it prints, and marks what paper does not
// show: items that do not print (tinted, with a dashed outline), the boxes of texts, the selection
// and its resize handles. The handles lie over every item of the page, so that they take the mouse
// where the selected item touches its neighbours.
class DesignItem : public QGraphicsItem
{
public:
    explicit DesignItem(const TemplateItem& item);
    ~DesignItem() override;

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
    // The handles follow the item onto its page and to its place, and show while it is selected.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    // A picture that is not selected lets a press pass: beneath the form (a scan the size of the
    // page) it would otherwise take every drag meant for the boxes over it. The view then draws its
    // selection band, and a click without a drag selects the picture (DesignScene).
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    // A drag moves the whole selection, with this item in it, by whole 0.1 mm (DesignScene).
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QRectF localBox() const;
    void paintMarks(QPainter& painter) const;
    void placeHandles();

    TemplateItem m_item;
    TemplateItem m_shown;
    QList<ResizeHandle*> m_handles;
};

// A small square on an edge or a corner of a selected item that the mouse drags to resize it. It
// keeps its size on the screen at every zoom. It lies on the page itself, over all items, and its
// owner places it.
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
    DesignItem* m_owner;
    Qt::Edges m_edges;
    QPointF m_pressedAt;
    QRect m_startRect;
};
