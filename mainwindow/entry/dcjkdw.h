#pragma once

#include <QDialog>

class QPushButton;
class QTableView;

// The payer pick list "单位信息查询": the payer units that a lookup found. The chosen one is the
// current row of the lookup query; PayerPicked says whether one was chosen.
class TFormdcjkdw : public QDialog
{
    Q_OBJECT

public:
    explicit TFormdcjkdw(QWidget* owner);

    void BitBtn1Click(); // 确定
    void BitBtn2Click(); // 取消

    QTableView* DBGrid1;  // 交款单位名称
    QPushButton* BitBtn1; // 确定
    QPushButton* BitBtn2; // 取消
};

// Set by the pick list: true after 确定, false after 取消.
extern bool PayerPicked;
