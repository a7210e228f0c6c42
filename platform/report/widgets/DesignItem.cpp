/*
 * Design-page items that draw a template item as it prints, plus marks that paper does not show.
 * The item's position is its rectangle's top-left corner, and it draws in a local box that starts
 * at the origin. m_item is the template's value. m_shown is what is painted: the fields are filled
 * from a row, and the rectangle is the one a drag shows. Resize handles are separate items on the
 * scene, not children; the DesignItem creates them, adds them to its scene, places them and
 * deletes them. Neither drags nor resizes change the document here: DesignScene commits them on
 * release.
 */
#include "DesignItem.h"

#include "DesignScene.h"
#include "ItemEdits.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>

namespace {

// The width by which a line or a frame is picked with the mouse, in 0.1 mm.
constexpr int kPickWidth = 15;
// Above every item, whose place in the stack is its index in the template.
constexpr qreal kHandlesOver = std::numeric_limits<int>::max();

// The selection colour also fills the resize handles.
const QColor kNotPrintedTint(0, 120, 215, 40);
const QColor kNotPrintedOutline(0, 90, 200);
const QColor kTextFrame(190, 190, 190);
const QColor kSelection(220, 60, 0);

// Without a row the item is shown as the template holds it. With a row, the item alone goes
// through prepareReport with that row, and the first page's only item comes back with its fields
// filled.
TemplateItem filled(const TemplateItem& item, const ReportRow* row)
{
    if (!row)
        return item;
    return prepareReport(ReportTemplate{QSize(), {item}}, {*row}).first().item(0);
}

// A cosmetic pen is one screen pixel wide at every zoom.
QPen cosmeticPen(const QColor& color, Qt::PenStyle style)
{
    QPen pen(color, 1, style);
    pen.setCosmetic(true);
    return pen;
}

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical)
        return edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge) ? Qt::SizeFDiagCursor
                                                                                                 : Qt::SizeBDiagCursor;
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

}

DesignItem::DesignItem(const TemplateItem& item)
{
    setFlags(ItemIsSelectable | ItemSendsGeometryChanges);
    setCursor(Qt::SizeAllCursor);
    // A line gets two handles, on its ends, which are its rectangle's top-left and bottom-right
    // corners. Every other kind gets four corners and four edges.
    const QList<Qt::Edges> edges =
        item.kind == TemplateItem::Kind::Line
            ? QList<Qt::Edges>{Qt::LeftEdge | Qt::TopEdge, Qt::RightEdge | Qt::BottomEdge}
            : QList<Qt::Edges>{Qt::LeftEdge | Qt::TopEdge, Qt::TopEdge, Qt::RightEdge | Qt::TopEdge, Qt::RightEdge,
                               Qt::RightEdge | Qt::BottomEdge, Qt::BottomEdge, Qt::LeftEdge | Qt::BottomEdge,
                               Qt::LeftEdge};
    for (Qt::Edges edge : edges)
        m_handles.append(new ResizeHandle(edge, this));
    setItem(item, nullptr);
}

DesignItem::~DesignItem()
{
    // The handles are not children, so the item deletes them itself.
    qDeleteAll(m_handles);
}

void DesignItem::setItem(const TemplateItem& item, const ReportRow* row)
{
    m_item = item;
    // Must come before m_shown changes, because boundingRect is read from m_shown.
    prepareGeometryChange();
    m_shown = filled(item, row);
    // When only the size changes, the position stays the same and itemChange is not called, so the
    // handles are placed here directly.
    setPos(m_shown.rect.topLeft());
    placeHandles();
    update();
}

// m_item stays as it was, so commitResize can compare the dragged rectangle with the template.
void DesignItem::showRect(const QRect& rect)
{
    prepareGeometryChange();
    m_shown.rect = rect;
    setPos(rect.topLeft());
    placeHandles();
    update();
}

QRectF DesignItem::localBox() const
{
    return QRectF(QPointF(0, 0), QSizeF(m_shown.rect.size()));
}

// The box, and around a line or a frame room for its pen and the stroke by which it is picked, whose
// square ends reach out diagonally by up to half the stroke's width times √2. So a selection band
// gathers a text or a picture that it holds to its box. The marks on a box's edge lie within the
// pixels that the view repaints around every item.
QRectF DesignItem::boundingRect() const
{
    const bool stroked = m_shown.kind == TemplateItem::Kind::Line || m_shown.kind == TemplateItem::Kind::Rect;
    // M_SQRT1_2 is 1/√2, so this is half the stroke's width times √2. With lineWidth 3 the pick
    // width of 15 wins, giving room ≈ 10.6.
    const qreal room = stroked ? qMax(m_shown.lineWidth, kPickWidth) * M_SQRT1_2 : 0;
    return localBox().adjusted(-room, -room, room, room);
}

QPainterPath DesignItem::shape() const
{
    QPainterPath path;
    switch (m_shown.kind) {
    case TemplateItem::Kind::Line:
        // From the origin to the far corner: a line runs from its rectangle's top-left to its
        // bottom-right.
        path.lineTo(QPointF(m_shown.rect.width(), m_shown.rect.height()));
        break;
    case TemplateItem::Kind::Rect:
        // Only the frame: a click inside it reaches the items it encloses.
        path.addRect(localBox());
        break;
    case TemplateItem::Kind::Text:
    case TemplateItem::Kind::Image:
        path.addRect(localBox());
        return path;
    }
    // Lines and frames are picked by a stroke at least kPickWidth wide, so a hairline can still be
    // caught.
    QPainterPathStroker stroker;
    stroker.setWidth(qMax(m_shown.lineWidth, kPickWidth));
    return stroker.createStroke(path);
}

void DesignItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter->translate(-QPointF(m_shown.rect.topLeft())); // paintItem draws in the page's coordinates
    paintItem(*painter, m_shown);
    painter->restore();
    paintMarks(*painter);
}

void DesignItem::paintMarks(QPainter& painter) const
{
    // A line's box can be zero high or wide, so for a line the marks are widened by half the pen.
    // A horizontal line with width 3 gets a box 3 high.
    const qreal pen = m_shown.kind == TemplateItem::Kind::Line ? m_shown.lineWidth / 2.0 : 0;
    const QRectF box = localBox().adjusted(-pen, -pen, pen, pen);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    if (!m_shown.printable) {
        painter.fillRect(box, kNotPrintedTint);
        painter.setPen(cosmeticPen(kNotPrintedOutline, Qt::DashLine));
        painter.drawRect(box);
    } else if (m_shown.kind == TemplateItem::Kind::Text && static_cast<DesignScene*>(scene())->showsFrames()) {
        painter.setPen(cosmeticPen(kTextFrame, Qt::DotLine));
        painter.drawRect(box);
    }
    if (isSelected()) {
        painter.setPen(cosmeticPen(kSelection, Qt::DashLine));
        painter.drawRect(box);
    }
    painter.restore();
}

void DesignItem::placeHandles()
{
    const QSize size = m_shown.rect.size();
    for (ResizeHandle* handle : m_handles) {
        const Qt::Edges edges = handle->edges();
        // Left edge at 0, right edge at the width, otherwise the middle. The handle is not a
        // child, so its offset is added to pos() in scene coordinates.
        const qreal x = edges & Qt::LeftEdge ? 0 : edges & Qt::RightEdge ? size.width() : size.width() / 2.0;
        const qreal y = edges & Qt::TopEdge ? 0 : edges & Qt::BottomEdge ? size.height() : size.height() / 2.0;
        handle->setPos(pos() + QPointF(x, y));
    }
}

QVariant DesignItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    switch (change) {
    case ItemPositionHasChanged: placeHandles(); break;
    case ItemSceneHasChanged:
        // The handles go onto the same scene as top-level items.
        if (QGraphicsScene* page = scene())
            for (ResizeHandle* handle : m_handles)
                page->addItem(handle);
        break;
    case ItemSelectedHasChanged:
        for (ResizeHandle* handle : m_handles)
            handle->setVisible(value.toBool());
        break;
    default: break;
    }
    return QGraphicsItem::itemChange(change, value);
}

void DesignItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Ctrl lets a press take an unselected picture, for example to drag it.
    if (m_item.kind == TemplateItem::Kind::Image && !isSelected() && !(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    QGraphicsItem::mousePressEvent(event);
}

void DesignItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    setSelected(true); // a drag that began with Ctrl on an item not yet selected takes it along
    // Measured from the press, not from the last move, so each move is computed again from the
    // document's rectangles and no rounding builds up.
    const QPointF offset = event->scenePos() - event->buttonDownScenePos(Qt::LeftButton);
    static_cast<DesignScene*>(scene())->dragSelection(offset.toPoint());
}

ResizeHandle::ResizeHandle(Qt::Edges edges, DesignItem* owner) : m_owner(owner), m_edges(edges)
{
    // With ItemIgnoresTransformations the rectangle is 7 pixels on screen at every zoom, centred
    // on the handle's position.
    constexpr qreal side = 7; // pixels
    setRect(-side / 2, -side / 2, side, side);
    // Above the items, whose z values are their indices.
    setZValue(kHandlesOver);
    setFlag(ItemIgnoresTransformations);
    setBrush(kSelection);
    setPen(Qt::NoPen);
    setCursor(cursorFor(edges));
    setVisible(false);
}

void ResizeHandle::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    m_pressedAt = event->scenePos();
    m_startRect = m_owner->shown().rect;
    // Accepting makes the handle the mouse grabber, so it receives the moves and the release.
    event->accept();
}

void ResizeHandle::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    const QPoint offset = (event->scenePos() - m_pressedAt).toPoint();
    // Always from the starting rectangle and the total offset, never below the kind's minimum
    // size.
    m_owner->showRect(resizedRect(m_startRect, m_edges, offset, minimumSize(m_owner->item().kind)));
}

void ResizeHandle::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    // The document records the shown rectangle; a release without movement changes nothing, so no
    // step is recorded.
    static_cast<DesignScene*>(scene())->commitResize(m_owner);
}
