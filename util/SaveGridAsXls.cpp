#include "SaveGridAsXls.h"

#include "busyinput.h"
#include "datagrid.h"
#include "db.h"
#include "querymodel.h"
#include "shell.h"
#include "xls.h"

#include <QFileInfo>
#include <exception>

namespace {

// One cell of a record, its kind chosen by the type of its field. Integers that a 16-bit
// INTEGER cell cannot hold are written as numbers.
void writeCell(XlsHandle xls, int row, int column, const Field& field)
{
    switch (field.type()) {
    case FieldType::Integer: {
        const qint64 value = field.isNull() ? 0 : field.value().toLongLong();
        if (value >= 0 && value <= 0xFFFF)
            XlsWriteInteger(xls, row, column, quint16(value));
        else
            XlsWriteNumber(xls, row, column, double(value));
        break;
    }
    case FieldType::Float: XlsWriteNumber(xls, row, column, double(field.asFloat())); break;
    default: XlsWriteLabel(xls, row, column, field.asString()); break;
    }
}

void writeSheet(XlsHandle xls, Query& dataset, const DataGrid* grid, BusyInputScope& busy)
{
    const QueryModel* model = grid->queryModel();
    XlsWriteFormat(xls, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    // The field of every visible column, -1 for a hidden one or a field that the list lacks: such a
    // column gets its title but no cells.
    QList<int> fields;
    for (int column = 0; column < model->columnCount(); ++column) {
        const bool visible = !grid->isColumnHidden(column);
        if (visible)
            XlsWriteLabel(xls, 0, column, model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        fields << (visible ? dataset.fieldIndex(model->fieldOf(column)) : -1);
    }

    // The window repaints now and then during a long export; the input is held back, so that no
    // command can change the list under the walk.
    const int records = dataset.recordCount();
    for (int record = 0; record < records; ++record) {
        for (int column = 0; column < fields.size(); ++column) {
            if (fields[column] < 0)
                continue;
            // A value that cannot be read as its kind leaves its cell empty; the export goes on.
            try {
                writeCell(xls, record + 1, column, dataset.field(record, fields[column]));
            } catch (const std::exception&) {
            }
        }
        busy.letWindowsRepaint();
    }
}

}

void SaveGridAsXls(Query& dataset, DataGrid* grid)
{
    if (!dataset.hasRows())
        return;
    if (dataset.recordCount() > kMaxXlsRecords) {
        shell::showMessage(QStringLiteral("列表有%1条记录，Excel工作表最多只能容纳%2条，请缩小查询范围后再导出。")
                               .arg(dataset.recordCount())
                               .arg(kMaxXlsRecords));
        return;
    }
    const QString fileName = shell::saveFileName(QStringLiteral("Excel files (*.xls) | *.xls"), QStringLiteral("xls"));
    if (fileName.isEmpty())
        return;
    {
        const BusyCursor cursor;
        BusyInputScope busy;
        XlsHandle xls = XlsBegin(fileName);
        try {
            writeSheet(xls, dataset, grid, busy);
        } catch (...) {
            XlsAbandon(xls);
            dataset.first();
            throw;
        }
        dataset.first();
        XlsEnd(xls);
    }
    shell::showMessage(QStringLiteral("数据导出完毕！"));
    shell::openFolder(QFileInfo(fileName).absolutePath() + QLatin1Char('/'));
}
