/*
 * A table view over a QueryModel with two header subclasses that call back into the grid:
 * IndicatorHeader draws each raised row cell and then asks paintIndicator for the mark of the
 * query's current row, and TitleHeader draws each title and then the triangle that m_markers holds
 * for that column. setQueryModel copies the model's column widths, binds the grid and connects the
 * query's row changes and the model's resets to repaints and layoutColumns. setEditable needs
 * setQueryModel first, and connects once the row and focus changes that post edits. Key presses
 * route Ctrl+Del, Ctrl+F, Insert, Esc and Enter to the grid's own actions, each user action going
 * through guarded.
 */
#include "datagrid.h"

#include "db.h"
#include "guard.h"
#include "querymodel.h"
#include "shell.h"
#include "widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionHeader>
#include <QVBoxLayout>

namespace {

// A small filled triangle inside the box, pointing right, up or down.
void paintTriangle(QPainter& painter, const QRectF& box, Qt::ArrowType direction, const QColor& colour)
{
    // r is half the shorter side. For an 8×8 box r is 4, so an up or down triangle is 8 wide and 4
    // high, and a right one is 4 wide and 8 high.
    QPainterPath path;
    const QPointF c = box.center();
    const qreal r = qMin(box.width(), box.height()) / 2;
    switch (direction) {
    case Qt::RightArrow: path.moveTo(c.x() - r / 2, c.y() - r); path.lineTo(c.x() + r / 2, c.y()); path.lineTo(c.x() - r / 2, c.y() + r); break;
    case Qt::UpArrow: path.moveTo(c.x() - r, c.y() + r / 2); path.lineTo(c.x(), c.y() - r / 2); path.lineTo(c.x() + r, c.y() + r / 2); break;
    default: path.moveTo(c.x() - r, c.y() - r / 2); path.lineTo(c.x(), c.y() + r / 2); path.lineTo(c.x() + r, c.y() - r / 2); break;
    }
    path.closeSubpath();
    // Antialiasing is switched on only between save and restore, so the caller's painter keeps its
    // own hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, colour);
    painter.restore();
}

// The indicator column: raised cells in which the grid paints each row's mark.
class IndicatorHeader : public QHeaderView
{
public:
    // The grid owns the header as its child, so m_grid outlives it.
    explicit IndicatorHeader(DataGrid* grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        // The style leaves the painter changed behind it.
        painter->save();
        // The style paints the raised cell first, so the mark painted afterwards lies on top of
        // it.
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
        painter->restore();
        m_grid->paintIndicator(*painter, rect, logicalIndex);
    }

private:
    DataGrid* m_grid;
};

// The titles, each with the sort marker of its column at its right end.
class TitleHeader : public QHeaderView
{
public:
    explicit TitleHeader(DataGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        // The base paint may change pen, font or brush; restoring first gives the triangle the
        // painter as it was.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        const DataGrid::SortMarker marker = m_grid->sortMarker(logicalIndex);
        if (marker == DataGrid::SortMarker::None)
            return;
        // An 8×8 box ending 3 px before the section's right edge, centred vertically; for
        // rect.right() of 100 it spans x 89 to 97.
        const QRectF box(rect.right() - 11, rect.center().y() - 4, 8, 8);
        paintTriangle(*painter, box, marker == DataGrid::SortMarker::Ascending ? Qt::UpArrow : Qt::DownArrow,
                      palette().color(QPalette::ButtonText));
    }

private:
    DataGrid* m_grid;
};

}

DataGrid::DataGrid(QWidget* parent) : QTableView(parent)
{
    // The custom headers go in first so that the settings below reach them and not the defaults.
    setVerticalHeader(new IndicatorHeader(this));
    setHorizontalHeader(new TitleHeader(this));
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // Every row is one fixed height, the font's height plus 4; the minimum of 1 lets a smaller
    // height be set later.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setIndicatorWidth(kIndicatorMarks);
    setTabKeyNavigation(true);
    setWordWrap(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { clickTitle(column, QGuiApplication::keyboardModifiers()); });
    // The widths that the operator gives the columns by dragging their titles' edges are kept for
    // the next layout.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // Only resizes made while a mouse button is down are kept, so widths set by code are not
        // recorded; columns beyond the model's list are ignored.
        if (column < m_widths.size() && QGuiApplication::mouseButtons() != Qt::NoButton)
            m_widths[column] = width;
    });
}

void DataGrid::setQueryModel(QueryModel* model)
{
    m_model = model;
    m_widths.clear();
    for (const QueryModel::Column& column : model->columns())
        m_widths.append(column.width);
    // bindGrid may change the selection behaviour, so the one set earlier with setRowSelect is put
    // back.
    const QAbstractItemView::SelectionBehavior behaviour = selectionBehavior();
    bindGrid(this, model);
    setSelectionBehavior(behaviour);
    // The indicator only repaints on request, so a move of the query's current row must repaint it
    // or the mark stays on the old row.
    connect(&model->query(), &Query::currentRowChanged, verticalHeader()->viewport(), qOverload<>(&QWidget::update));
    connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::layoutColumns);
    layoutColumns();
}

void DataGrid::setRowSelect(bool rowSelect)
{
    setSelectionBehavior(rowSelect ? SelectRows : SelectItems);
}

void DataGrid::setEditable(bool editable)
{
    m_model->setEditable(editable);
    setEditTriggers(editable ? AnyKeyPressed | DoubleClicked | EditKeyPressed : NoEditTriggers);
    // m_editing makes the connections happen on the first call with true only; later calls change
    // only the triggers and the model.
    if (!editable || m_editing)
        return;
    m_editing = true;
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex&, const QModelIndex& previous) {
                // Leaving the row that holds unposted edits writes them; errors from the post
                // check end in guarded.
                if (previous.isValid() && previous.row() == m_model->editRow())
                    guarded([this] { post(); });
            });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inGrid = [this](QWidget* widget) { return widget == this || isAncestorOf(widget); };
        // Only a move of the focus from the grid or its cell editor to another widget of the same
        // window posts; focus going to another window or to none does not.
        if (old && now && inGrid(old) && !inGrid(now) && now->window() == window())
            guarded([this] { post(); });
    });
}

void DataGrid::setPostCheck(QueryModel::PostCheck check) { m_model->setPostCheck(std::move(check)); }

void DataGrid::post()
{
    m_model->post();
    // Posting can move the query, so its current row is set back to the grid's.
    if (currentIndex().isValid())
        m_model->query().setRecNo(currentIndex().row());
}

void DataGrid::setIndicatorVisible(bool visible) { verticalHeader()->setVisible(visible); }

bool DataGrid::indicatorVisible() const { return !verticalHeader()->isHidden(); }

int DataGrid::indicatorWidth() const { return verticalHeader()->width(); }

void DataGrid::setIndicatorWidth(int width) { verticalHeader()->setFixedWidth(width); }

void DataGrid::layoutColumns()
{
    for (int column = 0; column < m_widths.size(); ++column)
        setColumnWidth(column, m_widths[column]);
    setIndicatorWidth(layoutIndicatorWidth());
}

int DataGrid::layoutIndicatorWidth() const { return kIndicatorMarks; }

void DataGrid::paintIndicator(QPainter& painter, const QRect& cell, int row) const
{
    // Only the query's current row gets a mark; rows are compared by number.
    if (!m_model || row != m_model->query().recNo())
        return;
    // The right-most kIndicatorMarks pixels of the cell, narrowed 2 px at each side to a 7 px box
    // for the triangle.
    const QRectF marks(cell.right() + 1 - kIndicatorMarks, cell.top(), kIndicatorMarks, cell.height());
    paintTriangle(painter, marks.adjusted(2, 0, -2, 0), Qt::RightArrow, palette().color(QPalette::ButtonText));
}

void DataGrid::clickTitle(int column, Qt::KeyboardModifiers modifiers)
{
    // None or Descending turns to Ascending, and Ascending turns to Descending.
    const SortMarker marker = sortMarker(column) == SortMarker::Ascending ? SortMarker::Descending : SortMarker::Ascending;
    if (!(modifiers & Qt::ControlModifier))
        m_markers.clear();
    m_markers[column] = marker;
    // Only the titles repaint; the rows keep their order.
    horizontalHeader()->viewport()->update();
}

void DataGrid::deleteCurrentRecord()
{
    if (!m_model || m_model->rowCount() == 0)
        return;
    // Read before cancel(), which drops a new row and so changes what the current index points at.
    const bool newRow = m_model->isNewRow(currentIndex().row());
    // A throwing check ends the action in guarded before the question is asked.
    if (m_deleteCheck && !newRow)
        m_deleteCheck();
    if (shell::messageBox(QStringLiteral("Delete record?"), QStringLiteral("Confirm"), shell::Buttons::OkCancel,
                          shell::Icon::Question)
        != shell::Ok)
        return;
    // A new row is only dropped; changes of a row that goes are dropped with it.
    m_model->cancel();
    if (!newRow)
        m_model->query().deleteCurrentRow();
}

void DataGrid::showFindDialog()
{
    GridFindDialog dialog(this);
    dialog.exec();
}

bool DataGrid::findNext(const QString& text, bool wholeCell, Qt::CaseSensitivity caseSensitivity)
{
    if (!m_model || text.isEmpty())
        return false;
    const int columns = m_model->columnCount();
    const int rows = m_model->rowCount();
    const QModelIndex current = currentIndex();
    // Cells are numbered row by row: with 3 columns the cell after (1, 2) is 6, which is (2, 0).
    // The search starts after the current cell, stops at the last one and does not wrap; with no
    // current cell it starts at 0.
    int cell = current.isValid() ? current.row() * columns + current.column() + 1 : 0;
    // With zero columns the bound is 0, so no division by zero happens.
    for (; cell < rows * columns; ++cell) {
        const QModelIndex index = m_model->index(cell / columns, cell % columns);
        const QString value = index.data().toString();
        if (wholeCell ? value.compare(text, caseSensitivity) == 0 : value.contains(text, caseSensitivity)) {
            setCurrentIndex(index);
            return true;
        }
    }
    return false;
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (control && event->key() == Qt::Key_Delete) {
        // The delete check and the deletion may throw, so the action runs guarded.
        guarded([this] { deleteCurrentRecord(); });
    } else if (control && event->key() == Qt::Key_F) {
        showFindDialog();
    } else if (m_model && m_model->editable() && event->key() == Qt::Key_Insert && !event->modifiers()) {
        guarded([this] {
            m_model->startNewRow();
            // The new row is the last one; the cursor keeps its column, or column 0 when there is
            // no current cell.
            setCurrentIndex(m_model->index(m_model->rowCount() - 1, qMax(0, currentIndex().column())));
        });
    } else if (m_model && m_model->editable() && event->key() == Qt::Key_Escape) {
        m_model->cancel();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter moves on as Tab does.
        const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
        if (next.isValid())
            setCurrentIndex(next);
    } else {
        QTableView::keyPressEvent(event);
    }
}

// The dialog's parent is the grid's window, so it stays above that window while exec runs.
GridFindDialog::GridFindDialog(DataGrid* grid) : QDialog(grid->window()), m_grid(grid)
{
    setUpDialog(this, {QStringLiteral("GridFindDialog"), QStringLiteral("Find"), QSize(360, 120), 12, true});
    text = named(new QLineEdit(this), QStringLiteral("text"));
    wholeCell = named(new QCheckBox(QStringLiteral("Whole cell"), this), QStringLiteral("wholeCell"));
    matchCase = named(new QCheckBox(QStringLiteral("Match case"), this), QStringLiteral("matchCase"));
    auto* findNext = named(new QPushButton(QStringLiteral("Find next"), this), QStringLiteral("findNext"));
    auto* close = named(new QPushButton(QStringLiteral("Close"), this), QStringLiteral("close"));
    // Pressing Enter in the text field searches on.
    findNext->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    auto* textRow = new QHBoxLayout;
    textRow->addWidget(new QLabel(QStringLiteral("Text to find:"), this));
    textRow->addWidget(text);
    layout->addLayout(textRow);
    auto* optionRow = new QHBoxLayout;
    optionRow->addWidget(wholeCell);
    optionRow->addWidget(matchCase);
    optionRow->addStretch();
    optionRow->addWidget(findNext);
    optionRow->addWidget(close);
    layout->addLayout(optionRow);
    growToContents(this);

    // onClick runs the search guarded, so an error from reading a cell shows in the error box.
    onClick(findNext, [this] { findNextClick(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void GridFindDialog::findNextClick()
{
    if (!m_grid->findNext(text->text(), wholeCell->isChecked(), matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive))
        shell::showMessage(QStringLiteral("Text not found."));
}
