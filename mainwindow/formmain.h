#pragma once

#include <QMainWindow>

class BackupPage;
class EntryPage;
class MasterDataPage;
class QueryPage;
class QTabWidget;

// The main window "Quorvi非税收入一般缴款书打印软件": one page control with the entry, query,
// master-data and backup pages.
class TFormmain : public QMainWindow
{
    Q_OBJECT

public:
    TFormmain();

    // Creation: switches the program's date and time formats; an error there is discarded.
    void FormCreate();
    // The date texts of the program: "yyyy-MM-dd", times "H:mm:ss".
    void SetDateFormats();
    // Runs the start-up actions in order before the window first shows. An error ends the
    // remaining actions in the default error box; the window still opens.
    void FormShow();
    // The operator moved pg1 to another page: the entry page starts a new document, the query page
    // lists the forms of its date window, the master-data page reloads its three lists.
    void pg1Change();
    // Makes a page the one shown, as code does: no page switch runs.
    void showPage(QWidget* page);

    QTabWidget* pg1;
    QWidget* TabSheet1; // 票据单据录入
    QWidget* TabSheet2; // 票据单据查询
    QWidget* TabSheet4; // 基础数据管理
    QWidget* TabSheet3; // 数据备份

    EntryPage* entry;   // the page of TabSheet1
    QueryPage* records; // the page of TabSheet2
    MasterDataPage* masterData; // the page of TabSheet4
    BackupPage* backup; // the page of TabSheet3
};

// The main window of the running program.
extern TFormmain* Formmain;

// The title of the program, its main window and its message boxes.
inline const QString kApplicationTitle = QStringLiteral("Quorvi非税收入一般缴款书打印软件");
