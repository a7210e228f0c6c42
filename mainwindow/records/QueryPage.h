#pragma once

#include <QWidget>
#include <functional>

class DBGridEh;
class DateEditPicker;
class EntryPage;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
struct BatchProgress;
class QStatusBar;

// The query page "票据单据查询": the stored forms selected by payer, manual number and a range of
// payment dates, listed in the grid with the sum of their totals below. From the list a form is
// loaded back into the entry page, deleted, or the list is exported to a worksheet, printed or
// turned into one PDF file.
class QueryPage : public QWidget
{
    Q_OBJECT

public:
    // showEntryPage makes the entry page the one shown, as code does, without a page switch.
    QueryPage(QWidget* parent, EntryPage* entry, std::function<void()> showEntryPage);

    // Start-up action: the filter texts, the date window from today minus 30 days to today.
    void StartUp();
    // The page switch to this page: the list of the forms dated from 30 days before the "从" date
    // to the "到" date.
    void ShowDateWindow();

    // 查询: the list and the sum of the forms that the filters select.
    void BitBtn6Click();
    // 修改: the current form of the list into the entry page.
    void BitBtn7Click();
    // 删除: deletes the current form of the list after a question, then finds again.
    void BitBtn34Click();
    // 导出Excel: the list into a worksheet file.
    void BitBtn8Click();
    // 批量打印批量生成PDF: the menu popdy where the mouse cursor is, however the button was pressed.
    // Held back while a batch runs.
    void BitBtn38Click();
    // 批量打印: every listed form into the print buffer, then one preview of them all.
    void MenuItem1Click();
    // 批量生成PDF: the first page of every listed form as one page of the PDF of the day.
    void MenuItem3Click();

    QGroupBox* GroupBox1; // 查询查询
    QLineEdit* Edit15;    // 交款单位名 或拼音助记符
    QLineEdit* Edit16;    // 手动单号
    QLineEdit* Edit17;    // 交款日期从
    QLineEdit* Edit18;    // 到
    QPushButton* BitBtn18; // ">>>" of Edit17
    QPushButton* BitBtn19; // ">>>" of Edit18
    QPushButton* BitBtn6;  // 查询
    QPushButton* BitBtn7;  // 修改
    QPushButton* BitBtn38; // 批量打印批量生成PDF
    QPushButton* BitBtn34; // 删除
    QPushButton* BitBtn8;  // 导出Excel
    QLabel* Label21;       // the hint under the filters
    DBGridEh* DBGrid1;     // the list of stored forms
    QStatusBar* ssbb2;
    QLabel* SumPanel;      // panel 1 of ssbb2: the sum of the totals of the last find
    QMenu* popdy;          // the menu of BitBtn38
    QAction* MenuItem1;    // 批量打印
    QAction* MenuItem3;    // 批量生成PDF

private:
    void buildControls();
    void layOut();
    void connectHandlers();
    // Runs a batch, telling in ssbb2 which form of how many it works on: the window does not
    // repaint by itself meanwhile.
    void runBatch(const QString& name, const std::function<void(const BatchProgress&)>& batch);

    EntryPage* m_entry;
    std::function<void()> m_showEntryPage;
    bool m_batchRunning = false;
};
