#pragma once

#include "querymodel.h"

#include <QDialog>
#include <QHash>
#include <QTableView>
#include <functional>

class QCheckBox;
class QLineEdit;

// A data grid over the rows of a query, as the desktop's data grids behave: an indicator column at
// the left whose right-most marks show the current row, titles that carry sort markers, cells
// read-only unless the grid is made editable, Tab and Enter moving from cell to cell, Ctrl+F to
// find a text and Ctrl+Del to delete the current row from its table after the question
// "Delete record?".
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    // The pixels at the right of the indicator column that hold the current-row mark.
    static constexpr int kIndicatorMarks = 11;

    enum class SortMarker { None, Ascending, Descending };

    explicit DataGrid(QWidget* parent);

    // Shows the model's columns with their titles and widths and follows its query: the grid's
    // current row is the query's current row.
    void setQueryModel(QueryModel* model);
    QueryModel* queryModel() const { return m_model; }

    // Whole rows are selected instead of single cells.
    void setRowSelect(bool rowSelect);
    // Editing in place, after setQueryModel: typing changes a cell, Insert starts a new row after
    // the list's rows, Esc drops the changes of the row. They are written into the list's table
    // when another row becomes current, or when the focus leaves the grid for another control of
    // its window; a new row without a change is dropped then.
    void setEditable(bool editable);
    // The indicator column is shown (on in a new grid).
    void setIndicatorVisible(bool visible);
    bool indicatorVisible() const;
    int indicatorWidth() const;

    // A click on a column's title: the column gets the ascending marker, or its marker turns; with
    // Ctrl the other columns keep theirs. The rows are not re-sorted.
    void clickTitle(int column, Qt::KeyboardModifiers modifiers);
    SortMarker sortMarker(int column) const { return m_markers.value(column, SortMarker::None); }

    // Ctrl+Del: runs the delete check (not for a new row), asks "Delete record?" and on OK deletes
    // the current row from its table; a new row not yet written is only dropped.
    void deleteCurrentRecord();
    // Checks that the grid's owner puts before the grid changes the list's table: the delete check
    // runs before Ctrl+Del asks about a row of the table (the list's current row), the post check
    // before the changes of a row edited in place are written. A check refuses by throwing; a
    // refused delete asks nothing, a refused row's changes are dropped.
    void setDeleteCheck(std::function<void()> check) { m_deleteCheck = std::move(check); }
    void setPostCheck(QueryModel::PostCheck check);
    // Ctrl+F: the find dialog over the grid's cells.
    void showFindDialog();
    // Moves to the next cell after the current one whose text contains the text (or equals it);
    // false when there is none.
    bool findNext(const QString& text, bool wholeCell, Qt::CaseSensitivity caseSensitivity);

    // Paints the indicator cell of a row; the grid's indicator calls it for every row it shows.
    virtual void paintIndicator(QPainter& painter, const QRect& cell, int row) const;

protected:
    // The indicator column's width at a layout of the columns: the marks alone.
    virtual int layoutIndicatorWidth() const;

    void keyPressEvent(QKeyEvent* event) override;

private:
    // Writes the changes of the row being edited; the list's current row is the grid's again.
    void post();
    // Lays the columns out, each time the list opens or closes: the data columns' widths (as the
    // operator last sized them), then the indicator column's width.
    void layoutColumns();
    void setIndicatorWidth(int width);

    QueryModel* m_model = nullptr;
    QList<int> m_widths;
    QHash<int, SortMarker> m_markers;
    std::function<void()> m_deleteCheck;
    bool m_editing = false; // the signals that post the changes are connected
};

// The grid's find dialog "Find": a text, whole cell and case options, "Find next" and "Close".
class GridFindDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GridFindDialog(DataGrid* grid);

    // "Find next": moves the grid to the next cell with the text; "Text not found." when none is left.
    void findNextClick();

    QLineEdit* text;
    QCheckBox* wholeCell;
    QCheckBox* matchCase;

private:
    DataGrid* m_grid;
};
