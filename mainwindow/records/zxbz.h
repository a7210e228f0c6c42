#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The support dialog "在线技术支持": the program's icon and title and how to reach its support.
class TFormzxbz : public QDialog
{
    Q_OBJECT

public:
    explicit TFormzxbz(QWidget* owner);

    void BitBtn3Click(); // 返回

    QFrame* Panel1;       // fills the dialog
    QLabel* Image1;       // icon
    QLabel* Label1;       // the application title
    QLabel* Label2;       // the contact information
    QPushButton* BitBtn3; // 返回
};
