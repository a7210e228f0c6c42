#include "DBGridEh.h"

#include "db.h"
#include "querymodel.h"

#include <QPainter>

void DBGridEh::paintIndicator(QPainter& painter, const QRect& cell, int row) const
{
    DataGrid::paintIndicator(painter, cell, row);
    if (!ShowSerialNo || !queryModel() || !queryModel()->query().active())
        return;
    // The number's text in the data cells' font, drawn without a background: centred in the part
    // of the column left of the marks, its bottom 2 pixels above the row's bottom edge.
    const QFontMetrics metrics(font());
    const QString number = queryModel()->query().recordCount() > 0 ? QString::number(row + 1) : QString();
    const int x = (indicatorWidth() - metrics.horizontalAdvance(number) - kIndicatorMarks) / 2;
    const int y = cell.top() + cell.height() - metrics.height() - 2;
    painter.save();
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QPoint(cell.left() + x, y + metrics.ascent()), number);
    painter.restore();
}

int DBGridEh::layoutIndicatorWidth() const
{
    if (!ShowSerialNo)
        return DataGrid::layoutIndicatorWidth();
    if (!queryModel() || !queryModel()->query().active())
        return indicatorWidth();
    return QFontMetrics(font()).horizontalAdvance(QString::number(queryModel()->query().recordCount())) + kIndicatorMarks;
}
