#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The folder that a backup goes to unless the operator names another: "backup" in the program
// folder.
QString DefaultBackupFolder();

// The backup dialog "数据备份与恢复": copies the database file into the default backup folder or
// into a folder that the operator types or picks, under the database file's own name. The
// connection is closed only around the copy and opened again on every path after it.
class TFormxtbf : public QDialog
{
    Q_OBJECT

public:
    explicit TFormxtbf(QWidget* owner);

    // Handlers of the dialog.
    void FormShow();
    void RadioButton1Click();
    void RadioButton2Click();
    void Edit1KeyPress(QChar& key);
    void BitBtn4Click(); // "..."
    void BitBtn1Click(); // 备份
    void BitBtn3Click(); // 关闭

    QLabel* Image1;             // icon
    QRadioButton* RadioButton1; // 备份到系统默认路径
    QRadioButton* RadioButton2; // 备份到指定路径
    QLabel* Label1;             // 路径:
    QLineEdit* Edit1;           // the backup folder
    QPushButton* BitBtn4;       // "...": the folder chooser
    QPushButton* BitBtn1;       // 备份
    QPushButton* BitBtn3;       // 关闭

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Opens the connection again as the login opened it.
    void reconnect();
};
