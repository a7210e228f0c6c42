#pragma once

#include "DesignDocument.h"
#include "ItemEdits.h"
#include "ReportPages.h"

#include <QGraphicsScene>
#include <optional>

class DesignItem;

// The design page: one DesignItem for each item of the document, in the template's order (later
// items lie on top), on the white page in 0.1 mm. It follows every change of the document, and
// turns the mouse and the keys into changes of the document:
//   arrows move the selected items by 0.1 mm, with Shift by 1 mm;
//   Ctrl+arrows resize them (right and bottom edges) by 0.1 mm, with Shift by 1 mm;
//   Delete removes them; a drag moves them, a handle resizes one;
//   a click on a picture that is not selected selects it (a drag there draws the view's band).
// The selection moves as one: where an item would pass its limit (the page's edge for a drag,
// pageReach; the positions a template file holds for the keys, fileReach), the move stops for all
// of them. The scene reaches
// a little beyond the page and every item, so that the view scrolls to each one.
class DesignScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit DesignScene(DesignDocument& document, QObject* parent = nullptr);
    ~DesignScene() override;

    QRectF pageRect() const;
    DesignItem* designItem(int index) const { return m_items[index]; }
    // The indices of the selected items, rising.
    QList<int> selectedIndices() const;
    void selectOnly(int index);
    void selectAll();

    // Shows the fields with the row's values, or as they are written ("[jkdw]") without a row.
    void showRow(const std::optional<ReportRow>& row);
    // Thin dotted boxes around texts, so that empty and short texts can be found.
    void setShowsFrames(bool shows);
    bool showsFrames() const { return m_showsFrames; }

    void moveSelection(QPoint offset);
    // Shows the selected items moved by the offset from their places in the template, while the
    // mouse drags them; the template changes when the mouse lets them go.
    void dragSelection(QPoint offset);
    void resizeSelection(QPoint offset);
    void deleteSelection();
    // Makes the rectangle that a handle dragged the item to its rectangle in the template.
    void commitResize(DesignItem* item);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void itemChanged(int index);
    void itemInserted(int index);
    void itemRemoved(int index);
    void itemsReordered(const QList<int>& order);
    // Each item's place in the stack becomes its index.
    void stackByIndex();
    // The scene's area: the page and every item, with room around them.
    void fitArea();
    // Selects the topmost picture at the point, if any.
    void selectPictureAt(QPointF point);
    const ReportRow* row() const { return m_row ? &*m_row : nullptr; }
    // The selected items that a drag has moved become moved in the template.
    void commitMoves();
    // The rectangles of the selected items moved as one by the offset, cut at their reach.
    QList<QRect> movedSelection(QPoint offset, const Reach& reach) const;

    DesignDocument& m_document;
    QList<DesignItem*> m_items;
    std::optional<ReportRow> m_row;
    bool m_showsFrames = true;
};
