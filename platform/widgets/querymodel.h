#pragma once

#include <QAbstractTableModel>
#include <QList>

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

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Query& m_query;
    QList<Column> m_columns;
};

// Shows the model in a grid and keeps the grid's current row and the query's current row the same.
void bindGrid(QTableView* grid, QueryModel* model);
