#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login dialog "用户登陆": the operator's code and password, checked against the operators
// table. Showing it opens the database connection for the whole run. Nobody reaches the main
// window without a login: leaving the dialog in any other way ends the program.
class TFormdl : public QDialog
{
    Q_OBJECT

public:
    TFormdl();

    // Handlers of the dialog.
    void FormShow();
    void ComboBox1KeyPress(QChar& key);
    void Edit1KeyPress(QChar& key);
    void BitBtn1Click(); // 确定
    void BitBtn2Click(); // 退出

    QLabel* Label1;       // 用户编号
    QComboBox* ComboBox1; // the user code, its list holds every known code
    QLabel* Label2;       // 密码
    QLineEdit* Edit1;     // the password, shown as "*"
    QPushButton* BitBtn1; // 确定
    QPushButton* BitBtn2; // 退出
    QLabel* Label3;       // hint naming the default password

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_loggedIn = false;
};

// The login dialog of the running program.
extern TFormdl* Formdl;

// The first start-up action: shows the login dialog, then makes sure that the connection is open.
// Returns false when the database cannot be opened and the program is ending.
bool LoginAndConnect();
