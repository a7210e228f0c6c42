#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <functional>

class Query;
class QTableView;

// The rows of a query as a table for a grid: the columns that the grid shows, each a field of the
// query with its title, texts as the fields give them. It follows the query as it opens and closes.
class QueryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        QString field;
        QString title;
        int width = 64; // pixels, where a grid lays the column out
    };

    explicit QueryModel(Query& query, QObject* parent = nullptr);

    Query& query() const { return m_query; }
    // The columns to show; none given shows every field under its own name.
    void setColumns(const QList<Column>& columns);
    const QList<Column>& columns() const { return m_columns; }
    // The query's field shown in a column of the grid.
    QString fieldOf(int column) const;

    // Editing in place (off in a new model): every shown cell can be changed. The changes of one row
    // are kept, and shown, until post() writes them into the list's table or cancel() drops them.
    void setEditable(bool editable);
    bool editable() const { return m_editable; }
    // A new, empty row after the list's rows, which post() adds to the table when it holds a change
    // and drops when it holds none; nothing when the list is closed or a new row is already there.
    void startNewRow();
    // The row whose changes are kept, -1 when none.
    int editRow() const { return m_editRow; }
    bool isNewRow(int row) const;
    // The row that post() is about to write: its fields as the table holds them (none for a new
    // row) and the kept changes.
    struct RowChange
    {
        bool newRow = false;
        QHash<QString, QString> stored; // by field
        QHash<QString, QVariant> changes; // by field
        // The field's text as the row would hold it after the write.
        QString text(const QString& field) const;
    };
    using PostCheck = std::function<void(const RowChange&)>;
    // A check that post() runs before it writes a row; it refuses the write by throwing.
    void setPostCheck(PostCheck check) { m_postCheck = std::move(check); }
    // Writes the kept changes. When the check refuses them or the write fails they are dropped and
    // the error is raised.
    void post();
    void cancel();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // Forgets the kept changes, and the new row, without telling the views.
    void forgetEdit();
    // Runs the post check on the changes of the row.
    void checkPost(int row, const QHash<QString, QVariant>& changes) const;
    // Tells the views that every cell of the row may have changed.
    void rowDataChanged(int row);

    Query& m_query;
    QList<Column> m_columns;
    bool m_editable = false;
    int m_editRow = -1;
    bool m_newRow = false;
    bool m_postingNewRow = false;
    QHash<QString, QVariant> m_changes; // by field
    PostCheck m_postCheck;
};

// Shows the model in a grid and keeps the grid's current row and the query's current row the same.
void bindGrid(QTableView* grid, QueryModel* model);
