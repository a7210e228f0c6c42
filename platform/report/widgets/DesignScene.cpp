/*
 * The design page for a DesignDocument. m_items matches the document's item list index for index,
 * and the document's signals keep it so. Each item's z value is its index, so the page stacks
 * items in the template's drawing order. Arrow keys change the document directly. A mouse drag
 * only shows the new rectangles, which the document takes on release through commitMoves or
 * commitResize. The scene's area covers the page and every item, plus a grey margin, and is
 * computed again after each change.
 */
#include "DesignScene.h"

#include "DesignItem.h"
#include "guard.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {

// Grey room around the page, in 0.1 mm.
constexpr int kRoom = 100;

// One step is 0.1 mm, or 1 mm with Shift. Any key other than an arrow gives the null point.
QPoint arrowOffset(const QKeyEvent* event)
{
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_Left: return {-step, 0};
    case Qt::Key_Right: return {step, 0};
    case Qt::Key_Up: return {0, -step};
    case Qt::Key_Down: return {0, step};
    default: return {};
    }
}

}

DesignScene::DesignScene(DesignDocument& document, QObject* parent) : QGraphicsScene(parent), m_document(document)
{
    // The existing items are built before the signals are connected, by the same path that later
    // insertions take.
    for (int index = 0; index < document.count(); ++index)
        itemInserted(index);
    fitArea();
    connect(&document, &DesignDocument::itemChanged, this, &DesignScene::itemChanged);
    connect(&document, &DesignDocument::itemInserted, this, &DesignScene::itemInserted);
    connect(&document, &DesignDocument::itemRemoved, this, &DesignScene::itemRemoved);
    connect(&document, &DesignDocument::itemsReordered, this, &DesignScene::itemsReordered);
}

DesignScene::~DesignScene()
{
    // The items die with the scene: no one is to hear of the selection they take along. They go
    // first, each with the handles it owns, which lie on the page beside it.
    blockSignals(true);
    qDeleteAll(m_items);
}

QRectF DesignScene::pageRect() const
{
    return QRectF(QPointF(0, 0), QSizeF(m_document.report().pageSize));
}

QList<int> DesignScene::selectedIndices() const
{
    QList<int> indices;
    for (int index = 0; index < m_items.size(); ++index)
        if (m_items[index]->isSelected())
            indices.append(index);
    return indices;
}

void DesignScene::selectOnly(int index)
{
    clearSelection();
    m_items[index]->setSelected(true);
}

void DesignScene::selectAll()
{
    QPainterPath everything; // one change of the selection, however many items
    everything.addRect(itemsBoundingRect());
    setSelectionArea(everything, Qt::ReplaceSelection, Qt::IntersectsItemBoundingRect);
}

void DesignScene::showRow(const std::optional<ReportRow>& row)
{
    // Every item is filled again from the new row, or shown unfilled without one.
    m_row = row;
    for (int index = 0; index < m_items.size(); ++index)
        itemChanged(index);
}

void DesignScene::setShowsFrames(bool shows)
{
    m_showsFrames = shows;
    update();
}

QList<QRect> DesignScene::movedSelection(QPoint offset, const Reach& reach) const
{
    // Works from the document's rectangles, not the shown ones.
    QList<QRect> rects;
    for (int index : selectedIndices())
        rects.append(m_document.item(index).rect);
    // One offset moves every selected rectangle, so the selection keeps its shape.
    offset = offsetWithin(rects, offset, reach);
    for (QRect& rect : rects)
        rect.translate(offset);
    return rects;
}

void DesignScene::moveSelection(QPoint offset)
{
    // A key's move is bounded by the file's reach; a drag below is bounded by the page's reach.
    m_document.setRects(selectedIndices(), movedSelection(offset, fileReach(m_document.report().pageSize)),
                        QStringLiteral("移动"));
}

void DesignScene::dragSelection(QPoint offset)
{
    // Only shows the rectangles; the document changes on release in commitMoves.
    const QList<int> indices = selectedIndices();
    const QList<QRect> rects = movedSelection(offset, pageReach(m_document.report().pageSize));
    for (qsizetype i = 0; i < indices.size(); ++i)
        m_items[indices[i]]->showRect(rects[i]);
}

void DesignScene::resizeSelection(QPoint offset)
{
    const QList<int> indices = selectedIndices();
    QList<QRect> rects;
    for (int index : indices) {
        const TemplateItem& item = m_document.item(index);
        // Ctrl+arrow moves each item's right and bottom edges, and each item keeps its own minimum
        // size.
        rects.append(resizedRect(item.rect, Qt::RightEdge | Qt::BottomEdge, offset, minimumSize(item.kind)));
    }
    m_document.setRects(indices, rects, QStringLiteral("调整大小"));
}

void DesignScene::deleteSelection()
{
    m_document.remove(selectedIndices());
}

void DesignScene::commitResize(DesignItem* item)
{
    m_document.setRects({int(m_items.indexOf(item))}, {item->shown().rect}, QStringLiteral("调整大小"));
}

void DesignScene::commitMoves()
{
    QList<int> indices;
    QList<QRect> rects;
    for (int index : selectedIndices()) {
        QRect rect = m_document.item(index).rect;
        // Each item keeps its size and takes the position it was dragged to. Unchanged items are
        // left out by the document, so a plain click records no step.
        rect.moveTopLeft(m_items[index]->pos().toPoint());
        indices.append(index);
        rects.append(rect);
    }
    m_document.setRects(indices, rects, QStringLiteral("移动"));
}

void DesignScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, QColor(160, 160, 160));
    painter->fillRect(pageRect(), Qt::white);
}

void DesignScene::drawForeground(QPainter* painter, const QRectF&)
{
    // A border one pixel wide just outside the page, over the items, so that the page's edge shows
    // also where a picture passes it, and the page itself stays as it prints.
    const qreal pixel = 1 / painter->worldTransform().m11();
    QPainterPath border;
    border.addRect(pageRect().adjusted(-pixel, -pixel, pixel, pixel));
    // The default odd-even fill of two nested rectangles fills only the ring between them, so the
    // page itself is not covered.
    border.addRect(pageRect());
    painter->fillPath(border, Qt::black);
}

void DesignScene::keyPressEvent(QKeyEvent* event)
{
    const QPoint offset = arrowOffset(event);
    const bool remove = event->key() == Qt::Key_Delete;
    // With no selection, or with a key that is neither an arrow nor Delete, the base scene handles
    // the event.
    if (selectedItems().isEmpty() || (offset.isNull() && !remove)) {
        QGraphicsScene::keyPressEvent(event);
        return;
    }
    guarded([&] {
        if (remove)
            deleteSelection();
        else if (event->modifiers() & Qt::ControlModifier)
            resizeSelection(offset);
        else
            moveSelection(offset);
    });
    event->accept();
}

void DesignScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // No item took the press (the view drew its band) and the mouse did not move: a click.
    const bool clickOnNoItem = !mouseGrabberItem()
        && (event->screenPos() - event->buttonDownScreenPos(Qt::LeftButton)).manhattanLength() < QApplication::startDragDistance();
    QGraphicsScene::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    guarded([&] {
        if (clickOnNoItem)
            selectPictureAt(event->scenePos());
        // Runs after every left release, whatever the press started.
        commitMoves();
    });
}

void DesignScene::selectPictureAt(QPointF point)
{
    // From the topmost down, by shape. Frames and lines are hit only on their stroke, so a click
    // inside them reaches a picture beneath.
    for (QGraphicsItem* shown : items(point, Qt::IntersectsItemShape, Qt::DescendingOrder)) {
        auto* item = dynamic_cast<DesignItem*>(shown);
        if (item && item->item().kind == TemplateItem::Kind::Image) {
            selectOnly(int(m_items.indexOf(item)));
            return;
        }
    }
}

void DesignScene::itemChanged(int index)
{
    // The item may now reach further, so the area is fitted again.
    m_items[index]->setItem(m_document.item(index), row());
    fitArea();
}

void DesignScene::itemInserted(int index)
{
    auto* item = new DesignItem(m_document.item(index));
    // Inserting shifts the later indices, so every z value is reset.
    m_items.insert(index, item);
    addItem(item);
    itemChanged(index);
    stackByIndex();
}

void DesignScene::itemRemoved(int index)
{
    // Taken from the list and restacked before deletion. Deleting removes the item from the scene,
    // and its destructor deletes its handles.
    DesignItem* item = m_items.takeAt(index);
    stackByIndex();
    delete item;
    fitArea();
}

void DesignScene::itemsReordered(const QList<int>& order)
{
    QList<DesignItem*> items;
    items.reserve(order.size());
    // Same rule as the document: the item now at each index came from order[index].
    for (int from : order)
        items.append(m_items[from]);
    m_items = items;
    stackByIndex();
}

void DesignScene::stackByIndex()
{
    for (int index = 0; index < m_items.size(); ++index)
        m_items[index]->setZValue(index);
}

void DesignScene::fitArea()
{
    // Computed again from scratch, so the area also shrinks when items move back toward the page.
    QRectF area = pageRect();
    for (const DesignItem* item : std::as_const(m_items))
        area |= item->sceneBoundingRect();
    area.adjust(-kRoom, -kRoom, kRoom, kRoom);
    // Set only when it changes, since a new scene rectangle makes the views adjust.
    if (area != sceneRect())
        setSceneRect(area);
}
