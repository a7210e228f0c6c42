/*
 * Presents the rows of a Query as a table for views, and keeps unposted edits for one row at a
 * time in m_changes, keyed by field name, with m_editRow naming that row and m_newRow marking an
 * extra blank row after the query's records. The query's signals are turned into the model's
 * reset, insert, remove and change notifications, so views track the query. post() hands the kept
 * changes to the check and then to appendRow or updateRow, while cancel() drops them. bindGrid
 * ties a table view's current row to the query's recNo in both directions.
 */
#include "querymodel.h"

#include "db.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QTableView>
#include <utility>

QueryModel::QueryModel(Query& query, QObject* parent) : QAbstractTableModel(parent), m_query(query)
{
    // A list read anew, or a row taken out of it, drops the changes kept.
    auto reset = [this] {
        beginResetModel();
        forgetEdit();
        endResetModel();
    };
    connect(&query, &Query::opened, this, reset);
    connect(&query, &Query::closed, this, reset);
    connect(&query, &Query::rowAboutToBeRemoved, this, [this](int row) {
        // A pending new row is removed here first, so its own remove notification does not nest
        // inside the one that follows.
        cancel();
        beginRemoveRows({}, row, row);
    });
    connect(&query, &Query::rowRemoved, this, [this] { endRemoveRows(); });
    connect(&query, &Query::rowChanged, this, [this](int row) { rowDataChanged(row); });
    // A new row that is posted is already shown.
    connect(&query, &Query::rowAboutToBeAppended, this, [this](int row) {
        // The posted row already sits at index recordCount as the new row, so nothing is inserted.
        // For example, 5 records plus the new row give 6 rows, and after the append 6 records and
        // no new row still give 6.
        if (m_postingNewRow)
            forgetEdit(); // the new row becomes the list's own
        else
            beginInsertRows({}, row, row);
    });
    connect(&query, &Query::rowAppended, this, [this](int row) {
        // The row now shows the stored values rather than the kept changes.
        if (m_postingNewRow)
            rowDataChanged(row);
        else
            endInsertRows();
    });
    connect(&query, &Query::currentRowChanged, this, [this] {
        // The current-row arrow may have moved, so every vertical header is redrawn.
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
    // QList::value returns an empty string for a column out of range.
    return m_columns.isEmpty() ? m_query.fieldNames().value(column) : m_columns.value(column).field;
}

void QueryModel::setEditable(bool editable)
{
    cancel();
    m_editable = editable;
}

void QueryModel::startNewRow()
{
    // Changes pending on another row are written first; if that throws, no new row is started.
    if (!m_editable || m_newRow || !m_query.active())
        return;
    post();
    // The new row is one past the last record.
    const int row = m_query.recordCount();
    beginInsertRows({}, row, row);
    m_newRow = true;
    m_editRow = row;
    endInsertRows();
}

bool QueryModel::isNewRow(int row) const { return m_newRow && row == m_query.recordCount(); }

void QueryModel::forgetEdit()
{
    m_changes.clear();
    m_editRow = -1;
    m_newRow = false;
}

QString QueryModel::RowChange::text(const QString& field) const
{
    return changes.contains(field) ? changes.value(field).toString() : stored.value(field);
}

void QueryModel::checkPost(int row, const QHash<QString, QVariant>& changes) const
{
    if (!m_postCheck)
        return;
    // Stored values are gathered only for an existing row, since a new row has none.
    RowChange change{m_newRow, {}, changes};
    if (!m_newRow)
        for (int column = 0; column < m_query.fieldCount(); ++column)
            change.stored.insert(m_query.fieldNames().at(column), m_query.field(row, column).asString());
    m_postCheck(change);
}

void QueryModel::post()
{
    if (m_editRow < 0)
        return;
    const int row = m_editRow;
    const bool newRow = m_newRow;
    // The changes are taken out before the write, so they are gone even when the check or the
    // write throws.
    const QHash<QString, QVariant> changes = std::exchange(m_changes, {});
    // A new row with no changes is simply removed.
    if (newRow && changes.isEmpty()) {
        cancel();
        return;
    }
    // A new row stays marked until rowAboutToBeAppended forgets it, because rowCount counts it
    // through m_newRow.
    if (!newRow)
        m_editRow = -1;
    try {
        checkPost(row, changes);
        if (newRow) {
            // The rollback restores false even when appendRow throws.
            const QScopedValueRollback posting(m_postingNewRow, true);
            m_query.appendRow(changes);
        } else {
            m_query.updateRow(row, changes);
        }
    } catch (...) {
        // On failure a new row disappears; an existing row is redrawn from its stored values.
        if (newRow)
            cancel();
        else
            rowDataChanged(row);
        throw;
    }
}

void QueryModel::rowDataChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }

void QueryModel::cancel()
{
    if (m_editRow < 0)
        return;
    // No longer edited before the views hear of it: a view that moves its current row off a new
    // row that goes must find nothing to post.
    const int row = std::exchange(m_editRow, -1);
    m_changes.clear();
    if (m_newRow) {
        beginRemoveRows({}, row, row);
        m_newRow = false;
        endRemoveRows();
    } else {
        rowDataChanged(row);
    }
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_query.active() ? 0 : m_query.recordCount() + (m_newRow ? 1 : 0);
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_columns.isEmpty() ? m_query.fieldNames().size() : m_columns.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid() || !m_query.active())
        return {};
    const QString field = fieldOf(index.column());
    // A kept change is shown in place of the stored value.
    if (index.row() == m_editRow && m_changes.contains(field))
        return m_changes.value(field);
    const int column = m_query.fieldIndex(field);
    // A field unknown to the query, or any cell of the new row without a change, shows nothing.
    if (column < 0 || isNewRow(index.row()))
        return {};
    return m_query.field(index.row(), column).asString();
}

bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // One row is changed at a time: the changes of another must be posted first.
    if (m_editRow >= 0 && index.row() != m_editRow)
        return false;
    // Entering the same text succeeds without starting an edit of the row.
    if (value.toString() == data(index, Qt::EditRole).toString())
        return true;
    m_editRow = index.row();
    m_changes.insert(fieldOf(index.column()), value.toString());
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    return m_editable && index.isValid() ? flags | Qt::ItemIsEditable : flags;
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
    // The grid never opens editors by itself.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Query* query = &model->query();
    auto showCurrent = [grid, model, query] {
        const int row = query->recNo();
        if (row >= 0 && model->columnCount() > 0)
            grid->setCurrentIndex(model->index(row, qMax(0, grid->currentIndex().column())));
    };
    QObject::connect(query, &Query::currentRowChanged, grid, showCurrent);
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, showCurrent);
    // Choosing a row in the grid moves the query's current record to it.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [query](const QModelIndex& current) {
                         if (current.isValid())
                             query->setRecNo(current.row());
                     });
    // Aligns the grid with the query's current record at once.
    showCurrent();
}
