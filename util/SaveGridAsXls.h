#pragma once

class DataGrid;
class Query;

// The most records a worksheet takes below its title row: rows are numbered in 16 bits.
constexpr int kMaxXlsRecords = 65535;

// Writes what the grid lists into a worksheet file that the operator names in the save dialog: a
// title row with the titles of the grid's visible columns, then one row for every record of the
// dataset (the grid's own list), each cell a text, an integer or a number by the type of its
// field. Says "数据导出完毕！" and opens the file's folder in the file manager. The window repaints
// during a long export but takes no clicks or keys until it ends. Afterwards the dataset stands on
// its first record.
// Nothing happens for a closed or empty dataset or when the operator cancels. A list longer than a
// worksheet is refused with a message before any file is written. A file that cannot be created or
// written raises EInOutError naming it and the reason; an existing file of that name then stays as
// it was.
void SaveGridAsXls(Query& dataset, DataGrid* grid);
