#include "querymodel.h"

#include "db.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

QueryModel::QueryModel(Query& query, QObject* parent) : QAbstractTableModel(parent), m_query(query)
{
    connect(&query, &Query::opened, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&query, &Query::closed, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&query, &Query::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(&query, &Query::rowRemoved, this, [this] { endRemoveRows(); });
    connect(&query, &Query::currentRowChanged, this, [this] {
        if (rowCount() > 0)
            emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    });
}

void QueryModel::setColumns(const QList<Column>& columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

QString QueryModel::fieldOf(int column) const
{
    return m_columns.isEmpty() ? m_query.fieldNames().value(column) : m_columns.value(column).field;
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_query.active() ? 0 : m_query.recordCount();
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_columns.isEmpty() ? m_query.fieldNames().size() : m_columns.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || !m_query.active())
        return {};
    const int column = m_query.fieldIndex(fieldOf(index.column()));
    if (column < 0)
        return {};
    return m_query.field(index.row(), column).asString();
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_columns.isEmpty() ? fieldOf(section) : m_columns.value(section).title;
    // The indicator column marks the current row.
    return section == m_query.recNo() ? QStringLiteral("▶") : QString();
}

void bindGrid(QTableView* grid, QueryModel* model)
{
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Query* query = &model->query();
    auto showCurrent = [grid, model, query] {
        const int row = query->recNo();
        if (row >= 0 && model->columnCount() > 0)
            grid->setCurrentIndex(model->index(row, qMax(0, grid->currentIndex().column())));
    };
    QObject::connect(query, &Query::currentRowChanged, grid, showCurrent);
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, showCurrent);
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [query](const QModelIndex& current) {
                         if (current.isValid())
                             query->setRecNo(current.row());
                     });
    showCurrent();
}
