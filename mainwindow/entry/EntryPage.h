#pragma once

#include "EntryForm.h"
#include "PdfImageList.h"

#include <QWidget>
#include <array>
#include <memory>

class DateEditPicker;
class Report;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The entry page "票据单据录入": one payment form laid out like the paper form, with the payer
// lookup, the item pick buttons, the date button and the movement of the focus with Enter.
// Its texts live in the form model; the widgets mirror them.
class EntryPage : public QWidget
{
    Q_OBJECT

public:
    explicit EntryPage(QWidget* parent);
    ~EntryPage() override;

    EntryForm form;

    // Start-up action: a new document, then the payer list and the five unit lists.
    void StartUp();
    // 新增: a new document.
    void BitBtn1Click();
    // 保存: stores the form, replacing a stored one of the same number, prints it when 点保存直接打印
    // is ticked, then starts a new document.
    void BitBtn3Click();
    // "print": the print buffer holds the form on the page alone.
    void BitBtn10Click();
    // "print2": the form on the page is added to the print buffer.
    void print2Click();
    // Prints the form on the page through the print dialog.
    void BitBtn35Click();
    // 打印预览: the preview of the form on the page.
    void BitBtn2Click();
    // 设计报表: the designer on the form template.
    void BitBtn4Click();
    // 生成PDF文件: the form's page images into Exportone and its first page as a PDF file in
    // Exportpdf, which then opens in the file manager. A click that arrives while the export lets
    // pending events run is held back.
    void BitBtn39Click();
    // 点保存直接打印 changed: stored in the settings.
    void ccbb1Click();
    // Start-up action: 点保存直接打印 ticked when the settings say so.
    void PrintOnSaveStartUp();

    // The report component that prints the form, over the print buffer.
    Report& rmkdst();
    // Copies the current row of the document list into the page.
    void LoadDocumentToEntry();

    // Enter in the payer box: looks the typed text up by initials or name among the payer units.
    void ComboBox1KeyPress(QChar& key);
    // ">>>" of an item line (0 for line 1): picks a collection item into the line.
    void PickItem(int line);

    QComboBox* ComboBox1; // 交款单位
    QLineEdit* Edit1;     // 交款日期
    QPushButton* BitBtn20; // ">>>" of the date, shown while the date has the focus
    QLineEdit* Edit2;     // 手动单号
    QLineEdit* Edit13;    // NO.

    struct Line
    {
        QLineEdit* item;     // 征收项目: Edit25, Edit26, Edit27, Edit28, Edit38
        QPushButton* pick;   // ">>>": BitBtn29 to BitBtn33
        QLineEdit* quantity; // 数量: Edit29, Edit30, Edit31, Edit32, Edit40
        QComboBox* unit;     // 单位: ComboBox6 to ComboBox9, ComboBox11
        QLineEdit* price;    // 单价: Edit33 to Edit36, Edit41
        QLineEdit* amount;   // 金额: Edit3 to Edit6, Edit42
    };
    std::array<Line, 5> lines;

    QLineEdit* Edit8;  // total
    QLineEdit* Edit7;  // 合计金额(大写)
    QLineEdit* Edit14; // 备注
    QLineEdit* Edit12; // 收款人
    QLineEdit* Edit9;  // 会计 (hidden)
    QLineEdit* Edit10; // 记帐 (hidden)
    QLineEdit* Edit11; // 出纳 (hidden)
    std::array<QComboBox*, 4> contents; // payment contents ComboBox2 to ComboBox5 (hidden)
    std::array<QRadioButton*, 4> methods; // 现金, 支票, 信用卡, 其它: rb1 to rb4 (hidden)

    QPushButton* BitBtn1;  // 新增
    QPushButton* BitBtn2;  // 打印预览
    QPushButton* BitBtn3;  // 保存
    QPushButton* BitBtn4;  // 设计报表
    QPushButton* BitBtn39; // 生成PDF文件
    QCheckBox* ccbb1;      // 点保存直接打印
    QPushButton* BitBtn5;  // sum of the amounts (hidden)
    QPushButton* comje;    // line computation (hidden)
    QPushButton* BitBtn10; // "print": the print buffer holds the form alone (hidden)
    QPushButton* print2;   // "print2": the form is added to the print buffer (hidden)
    QPushButton* BitBtn35; // prints the form (hidden)

    // Not shown: the page images of the last PDF.
    PdfImageList ImageEnMView4;

private:
    void buildControls();
    void layOut();
    void bindFields();
    void connectHandlers();
    void setTabOrder();
    void showPaymentMethod();

    DateEditPicker* m_datePicker = nullptr;
    std::unique_ptr<Report> m_report;
    bool m_exporting = false;
};
