#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The add-payer dialog "添加交款单位": each "保存" adds the name typed as a payer unit, and the
// dialog stays open for the next one.
class TFormxzjkdw : public QDialog
{
    Q_OBJECT

public:
    explicit TFormxzjkdw(QWidget* owner);

    void BitBtn1Click(); // 保存
    void BitBtn2Click(); // 返回

    QLabel* Label1;       // 交款单位名称
    QLineEdit* Edit1;     // the payer unit's name
    QPushButton* BitBtn1; // 保存
    QPushButton* BitBtn2; // 返回
};
