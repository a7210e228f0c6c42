#pragma once

#include <QWidget>

class QPushButton;
class QToolButton;

// The backup page "数据备份": the backup dialog and the support dialog.
class BackupPage : public QWidget
{
    Q_OBJECT

public:
    explicit BackupPage(QWidget* parent);

    void SpeedButton36Click(); // 数据备份
    void BitBtn26Click();      // 在线帮助

    QToolButton* SpeedButton36; // 数据备份
    QPushButton* BitBtn26;      // 在线帮助
};
