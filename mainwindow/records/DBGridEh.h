#pragma once

#include "datagrid.h"

// The data grid of the document list. With ShowSerialNo set, its indicator column shows every
// row's record number (1 for the first row of the list), centred in the room left of the marks,
// and each layout of the columns sizes that column to the record count's digits plus the marks.
class DBGridEh : public DataGrid
{
    Q_OBJECT

public:
    explicit DBGridEh(QWidget* parent) : DataGrid(parent) {}

    // A plain setting: read at the next painting and the next layout of the columns.
    bool ShowSerialNo = false;

    void paintIndicator(QPainter& painter, const QRect& cell, int row) const override;

protected:
    int layoutIndicatorWidth() const override;
};
