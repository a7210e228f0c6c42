#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The collection-item search "征收项目信息查询": the items of the pick query, searchable by item
// text. 确定 ends with result 6 and the chosen item is the current row of the query; 取消 ends
// with 7.
class TFormdcwpxx : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ResultYes = 6;
    static constexpr int ResultNo = 7;

    explicit TFormdcwpxx(QWidget* owner);

    void FormShow();
    void BitBtn3Click(); // 查询

    QGroupBox* GroupBox1; // 查询信息
    QPushButton* BitBtn1; // 确定
    QPushButton* BitBtn2; // 取消
    QLabel* Label1;       // 输入征收项目
    QLineEdit* Edit1;     // the search text
    QPushButton* BitBtn3; // 查询
    QTableView* DBGrid1;  // 征收项目, 单位

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
