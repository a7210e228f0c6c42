/*
 * Builds the entry page's widgets, binds each one to the matching EntryForm field and routes
 * buttons and keys to the form and to the save, print and export operations. The constructor must
 * run buildControls first, because every later step uses the widgets it creates. The hidden
 * buttons BitBtn5, comje, BitBtn10, print2 and BitBtn35 are only clicked as procedures. Enter
 * moves the focus along the form, and Enter in the remark saves. The report is created on first
 * use and shared by preview, print, design and PDF export.
 */
#include "EntryPage.h"

#include "DataMod.h"
#include "Global.h"
#include "PdfExport.h"
#include "Pickdate.h"
#include "PrintBufferRow.h"
#include "Report.h"
#include "ReportOutput.h"
#include "SaveForm.h"
#include "dcjkdw.h"
#include "dcwpxx.h"
#include "guard.h"
#include "shell.h"
#include "widgetevents.h"
#include "widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScopedValueRollback>

namespace {

// A box with free text and a list of stored names, at least wide enough for the given number of
// characters and as wide as the layout gives it, whatever its list holds.
QComboBox* comboBox(QWidget* parent, const QString& name, int rowsShown, int characters)
{
    // Without a completer and with NoInsert, Enter neither completes from the list nor adds the
    // typed text to it. Because the wheel only acts while the box has focus, scrolling the page
    // leaves its value alone.
    auto* combo = named(new StoredNamesBox(characters, parent), name);
    combo->setEditable(true);
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(rowsShown);
    wheelOnlyWithFocus(combo);
    return combo;
}

QLabel* hint(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: blue;"));
    return label;
}

// Enter runs the action and goes no further.
void onEnter(QWidget* widget, std::function<void()> action)
{
    WidgetEvents::of(widget)->keyPress = [action](QChar& key) {
        if (key == QChar(WidgetEvents::Enter)) {
            // A null character drops the keystroke, so the widget itself never sees Enter.
            key = QChar();
            action();
        }
    };
}

// The amounts take only what makes a number: the sign, the point, digits, Backspace and Escape.
// Enter first moves the focus on, then is dropped like every other character.
void amountKeys(QLineEdit* amount, QWidget* next)
{
    WidgetEvents::of(amount)->keyPress = [next](QChar& key) {
        const char16_t c = key.unicode();
        // Enter moves the focus and is then dropped, because it is not among the characters that
        // pass.
        if (c == WidgetEvents::Enter)
            focusOn(next);
        const bool passes = c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || c == WidgetEvents::Backspace
            || c == WidgetEvents::Escape;
        if (!passes)
            key = QChar();
    };
}

}

EntryPage::EntryPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EntryPage"));
    // The steps depend on each other in this order: the layout, the bindings, the handlers and the
    // tab order all use the widgets built here.
    buildControls();
    layOut();
    bindFields();
    connectHandlers();
    setTabOrder();
}

EntryPage::~EntryPage() = default;

void EntryPage::buildControls()
{
    ComboBox1 = comboBox(this, QStringLiteral("ComboBox1"), 45, 20);
    Edit1 = named(new QLineEdit(this), QStringLiteral("Edit1"));
    // The date button is a child of the date edit so that layOut can place it inside the edit. It
    // starts hidden and is handed to the date picker in connectHandlers.
    BitBtn20 = named(new QPushButton(QStringLiteral(">>>"), Edit1), QStringLiteral("BitBtn20"));
    fitToText(BitBtn20, QSize(23, 20));
    BitBtn20->hide();
    Edit2 = named(new QLineEdit(this), QStringLiteral("Edit2"));
    Edit13 = named(new QLineEdit(this), QStringLiteral("Edit13"));
    // The number is read-only because it comes only from nextDocumentNumber when a new form
    // starts.
    Edit13->setReadOnly(true);

    // Index i of each array names line i's widgets, and these names match the fields that
    // EntryForm::line(i) returns.
    const char* items[] = {"Edit25", "Edit26", "Edit27", "Edit28", "Edit38"};
    const char* picks[] = {"BitBtn29", "BitBtn30", "BitBtn31", "BitBtn32", "BitBtn33"};
    const char* quantities[] = {"Edit29", "Edit30", "Edit31", "Edit32", "Edit40"};
    const char* units[] = {"ComboBox6", "ComboBox7", "ComboBox8", "ComboBox9", "ComboBox11"};
    const char* prices[] = {"Edit33", "Edit34", "Edit35", "Edit36", "Edit41"};
    const char* amounts[] = {"Edit3", "Edit4", "Edit5", "Edit6", "Edit42"};
    for (int i = 0; i < 5; ++i) {
        Line& line = lines[i];
        line.item = named(new QLineEdit(this), QLatin1String(items[i]));
        line.pick = named(new QPushButton(QStringLiteral(">>>"), this), QLatin1String(picks[i]));
        fitToText(line.pick, QSize(32, 20));
        line.quantity = named(new QLineEdit(this), QLatin1String(quantities[i]));
        // Unit boxes show 20 rows and are at least four characters wide.
        line.unit = comboBox(this, QLatin1String(units[i]), 20, 4);
        line.price = named(new QLineEdit(this), QLatin1String(prices[i]));
        line.amount = named(new QLineEdit(this), QLatin1String(amounts[i]));
        for (QLineEdit* number : {line.quantity, line.price, line.amount})
            number->setAlignment(Qt::AlignRight);
    }

    Edit8 = named(new QLineEdit(this), QStringLiteral("Edit8"));
    Edit8->setReadOnly(true);
    Edit8->setAlignment(Qt::AlignRight);
    Edit7 = named(new QLineEdit(this), QStringLiteral("Edit7"));
    Edit7->setReadOnly(true);
    Edit14 = named(new QLineEdit(this), QStringLiteral("Edit14"));
    Edit12 = named(new QLineEdit(this), QStringLiteral("Edit12"));

    // Carried with every form but not shown: the three signature names, the payment contents and
    // the payment method.
    Edit9 = named(new QLineEdit(this), QStringLiteral("Edit9"));
    Edit10 = named(new QLineEdit(this), QStringLiteral("Edit10"));
    Edit11 = named(new QLineEdit(this), QStringLiteral("Edit11"));
    for (const auto& [name, caption] : {std::pair{"Label9", "会计"}, {"Label10", "记帐"}, {"Label11", "出纳"}})
        named(new QLabel(QString::fromUtf8(caption), this), QLatin1String(name))->hide();
    for (int i = 0; i < 4; ++i)
        contents[i] = comboBox(this, QStringLiteral("ComboBox%1").arg(i + 2), 8, 4);
    for (int i = 0; i < 4; ++i)
        methods[i] = named(new QRadioButton(EntryForm::PaymentMethods[i], this), QStringLiteral("rb%1").arg(i + 1));
    // The toggled signal is not connected until bindFields runs, so this initial check leaves
    // form.PaymentMethod at its default of 0, which agrees with it.
    methods[0]->setChecked(true);
    for (QWidget* hidden : {static_cast<QWidget*>(Edit9), static_cast<QWidget*>(Edit10), static_cast<QWidget*>(Edit11)})
        hidden->hide();
    for (QComboBox* content : contents)
        content->hide();
    for (QRadioButton* method : methods)
        method->hide();

    BitBtn1 = named(new QPushButton(QStringLiteral("新增"), this), QStringLiteral("BitBtn1"));
    BitBtn2 = named(new QPushButton(QStringLiteral("打印预览"), this), QStringLiteral("BitBtn2"));
    BitBtn3 = named(new QPushButton(QStringLiteral("保存"), this), QStringLiteral("BitBtn3"));
    BitBtn4 = named(new QPushButton(QStringLiteral("设计报表"), this), QStringLiteral("BitBtn4"));
    BitBtn39 = named(new QPushButton(QStringLiteral("生成PDF文件"), this), QStringLiteral("BitBtn39"));
    ccbb1 = named(new QCheckBox(QStringLiteral("点保存直接打印"), this), QStringLiteral("ccbb1"));
    for (QPushButton* button : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn39})
        button->setMinimumSize(96, 30);
    // Buttons that the page's operations click as procedures.
    BitBtn5 = named(new QPushButton(QStringLiteral("BitBtn5"), this), QStringLiteral("BitBtn5"));
    comje = named(new QPushButton(QStringLiteral("comje"), this), QStringLiteral("comje"));
    BitBtn10 = named(new QPushButton(QStringLiteral("print"), this), QStringLiteral("BitBtn10"));
    print2 = named(new QPushButton(QStringLiteral("print2"), this), QStringLiteral("print2"));
    BitBtn35 = named(new QPushButton(QStringLiteral("BitBtn35"), this), QStringLiteral("BitBtn35"));
    for (QPushButton* hidden : {BitBtn5, comje, BitBtn10, print2, BitBtn35})
        hidden->hide();
}

void EntryPage::layOut()
{
    // The date's ">>>" lies over the right end of the date edit.
    putButtonInside(Edit1, BitBtn20);
    // The edit is sized so that a full date text fits beside the button placed over its right end.
    wideEnoughFor(Edit1, QStringLiteral("0000-00-00"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    auto label = [this](const QString& text) { return new QLabel(text, this); };
    auto heading = [this](const QString& text) {
        auto* title = new QLabel(text, this);
        title->setAlignment(Qt::AlignCenter);
        return title;
    };

    // Grid columns: 0 holds labels, 1 and 2 the item and its ">>>" button, 3 the quantity, 4 the
    // unit, 5 the price, 6 the amount and 7 the hint.
    grid->addWidget(label(QStringLiteral("NO.")), 0, 5, Qt::AlignRight);
    grid->addWidget(Edit13, 0, 6);
    grid->addWidget(label(QStringLiteral("交款单位")), 1, 0);
    grid->addWidget(ComboBox1, 1, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("交款日期")), 1, 3, Qt::AlignRight);
    grid->addWidget(Edit1, 1, 4);
    grid->addWidget(label(QStringLiteral("手动单号")), 1, 5, Qt::AlignRight);
    grid->addWidget(Edit2, 1, 6);
    grid->addWidget(hint(QStringLiteral("(可不填)"), this), 1, 7);
    grid->addWidget(hint(QStringLiteral("注：可以输入拼音助记符回车就可以选择或直接回车"), this), 2, 1, 1, 4);

    grid->addWidget(heading(QStringLiteral("征收项目")), 3, 1, 1, 2);
    grid->addWidget(heading(QStringLiteral("数量")), 3, 3);
    grid->addWidget(heading(QStringLiteral("单位")), 3, 4);
    grid->addWidget(heading(QStringLiteral("单价")), 3, 5);
    grid->addWidget(heading(QStringLiteral("金额")), 3, 6);
    for (int i = 0; i < 5; ++i) {
        const Line& line = lines[i];
        // The lines fill rows 4 to 8, under the headings in row 3.
        const int row = 4 + i;
        grid->addWidget(line.item, row, 1);
        grid->addWidget(line.pick, row, 2);
        grid->addWidget(line.quantity, row, 3);
        grid->addWidget(line.unit, row, 4);
        grid->addWidget(line.price, row, 5);
        grid->addWidget(line.amount, row, 6);
    }
    grid->addWidget(label(QStringLiteral("合计金额(大写)")), 9, 0);
    grid->addWidget(Edit7, 9, 1, 1, 4);
    grid->addWidget(label(QStringLiteral("合计")), 9, 5, Qt::AlignRight);
    grid->addWidget(Edit8, 9, 6);
    grid->addWidget(label(QStringLiteral("备注")), 10, 0);
    grid->addWidget(Edit14, 10, 1, 1, 4);
    grid->addWidget(label(QStringLiteral("收款人")), 10, 5, Qt::AlignRight);
    grid->addWidget(Edit12, 10, 6);
    // The item column takes three shares of the extra width and each numeric column takes one.
    grid->setColumnStretch(1, 3);
    for (int column : {3, 4, 5, 6})
        grid->setColumnStretch(column, 1);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {BitBtn1, BitBtn2, BitBtn3, BitBtn4})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* export_ = new QHBoxLayout;
    export_->addWidget(BitBtn39);
    export_->addSpacing(16);
    export_->addWidget(ccbb1);
    export_->addStretch();

    // The form keeps the width of a paper form and stands in the middle of a wide window.
    auto* paper = new QVBoxLayout;
    paper->addLayout(grid);
    paper->addSpacing(12);
    paper->addLayout(buttons);
    paper->addLayout(export_);
    auto* page = new QHBoxLayout(this);
    // The outer stretches of 1, 12 and 1 centre the form and keep its width in proportion to the
    // window.
    page->addStretch(1);
    auto* column = new QVBoxLayout;
    column->addLayout(paper);
    // The stretch below the form keeps it at the top of the page.
    column->addStretch(1);
    page->addLayout(column, 12);
    page->addStretch(1);
    page->setContentsMargins(16, 16, 16, 16);
}

void EntryPage::bindFields()
{
    form.ComboBox1.bind(ComboBox1);
    form.Edit1.bind(Edit1);
    form.Edit2.bind(Edit2);
    form.Edit13.bind(Edit13);
    for (int i = 0; i < 5; ++i) {
        const EntryForm::Line fields = form.line(i);
        fields.item->bind(lines[i].item);
        fields.quantity->bind(lines[i].quantity);
        fields.unit->bind(lines[i].unit);
        fields.price->bind(lines[i].price);
        fields.amount->bind(lines[i].amount);
        if (fields.content)
            fields.content->bind(contents[i]);
    }
    form.Edit8.bind(Edit8);
    form.Edit7.bind(Edit7);
    form.Edit14.bind(Edit14);
    form.Edit12.bind(Edit12);
    form.Edit9.bind(Edit9);
    form.Edit10.bind(Edit10);
    form.Edit11.bind(Edit11);
    for (int i = 0; i < 4; ++i)
        connect(methods[i], &QRadioButton::toggled, this, [this, i](bool checked) {
            if (checked)
                form.PaymentMethod = i;
        });
}

void EntryPage::connectHandlers()
{
    onClick(BitBtn1, [this] { BitBtn1Click(); });
    onClick(BitBtn3, [this] { BitBtn3Click(); });
    onClick(BitBtn10, [this] { BitBtn10Click(); });
    onClick(print2, [this] { print2Click(); });
    onClick(BitBtn35, [this] { BitBtn35Click(); });
    onClick(BitBtn2, [this] { BitBtn2Click(); });
    onClick(BitBtn4, [this] { BitBtn4Click(); });
    onClick(BitBtn39, [this] { BitBtn39Click(); });
    // toggled also fires on a programmatic setChecked, so PrintOnSaveStartUp also stores the
    // setting whenever it changes the box.
    connect(ccbb1, &QCheckBox::toggled, this, [this] { guarded([this] { ccbb1Click(); }); });
    onClick(BitBtn5, [this] { form.BitBtn5Click(); });
    onClick(comje, [this] { form.comjeClick(); });
    for (int i = 0; i < 5; ++i)
        onClick(lines[i].pick, [this, i] { PickItem(i); });
    WidgetEvents::of(Edit8)->exit = [this] { form.Edit8Exit(); };
    // The picked date is written through the form field, so its binding and change handling see it
    // like a typed date.
    m_datePicker = new DateEditPicker(Edit1, BitBtn20, [this](const QString& date) { form.Edit1.setText(date); }, Edit2);

    WidgetEvents::of(ComboBox1)->keyPress = [this](QChar& key) { ComboBox1KeyPress(key); };
    onEnter(Edit1, [this] { focusOn(Edit2); });
    onEnter(Edit2, [this] { focusOn(lines[0].item); });
    for (int i = 0; i < 5; ++i) {
        // Lines 1 to 3 go on to the next line's amount, lines 4 and 5 to the total.
        QWidget* next = i < 3 ? static_cast<QWidget*>(lines[i + 1].amount) : Edit8;
        onEnter(lines[i].unit, [this, i] { focusOn(lines[i].amount); });
        amountKeys(lines[i].amount, next);
    }
    onEnter(Edit8, [this] { focusOn(Edit14); });
    // Enter in the remark saves the form, exactly as clicking 保存 would.
    onEnter(Edit14, [this] { BitBtn3->click(); });
}

void EntryPage::setTabOrder()
{
    QList<QWidget*> order{ComboBox1, Edit1, Edit2};
    for (int i = 0; i < 4; ++i)
        order << lines[i].amount;
    order << Edit7 << Edit8 << Edit12 << BitBtn1 << BitBtn2 << BitBtn3 << BitBtn4 << Edit13 << Edit14 << BitBtn20;
    auto column = [&order, this](auto member) {
        for (int i = 0; i < 4; ++i)
            order << lines[i].*member;
    };
    column(&Line::unit);
    column(&Line::item);
    column(&Line::quantity);
    column(&Line::price);
    column(&Line::pick);
    const Line& last = lines[4];
    order << last.item << last.pick << last.quantity << last.unit << last.price << last.amount << ccbb1 << BitBtn39;
    // Each pair is chained, so the order follows the list from its first entry to its last.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void EntryPage::StartUp()
{
    // The new form is set up before the payer and unit lists are filled.
    BitBtn1Click();
    form.FillPayerList();
    form.FillUnitLists();
}

void EntryPage::BitBtn1Click() { form.BitBtn1Click(); }

void EntryPage::BitBtn3Click()
{
    // The print step is passed as a callback and is used when the print-on-save box is checked.
    SaveForm(form, ccbb1->isChecked(), [this] { BitBtn35Click(); });
}

void EntryPage::BitBtn10Click() { WritePrintRow(form); }

void EntryPage::print2Click() { AppendPrintRow(form); }

void EntryPage::BitBtn35Click() { PrintForm(form, rmkdst(), window()); }

void EntryPage::BitBtn2Click() { PreviewForm(form, rmkdst(), window()); }

void EntryPage::BitBtn4Click() { DesignTemplate(rmkdst(), window()); }

void EntryPage::BitBtn39Click()
{
    // A second click while an export is still running does nothing; the rollback clears the flag
    // however the export ends.
    if (m_exporting)
        return;
    const QScopedValueRollback exporting(m_exporting, true);
    ExportFormToPdf(form, rmkdst(), ImageEnMView4);
}

void EntryPage::ccbb1Click() { StorePrintOnSave(ccbb1->isChecked()); }

// The box becomes checked only when the setting is "是"; any other value unchecks it.
void EntryPage::PrintOnSaveStartUp() { ccbb1->setChecked(GlobalSettings->ss_dy == QStringLiteral("是")); }

Report& EntryPage::rmkdst()
{
    // The report is built once, on first use, and reused by preview, print, design and export.
    if (!m_report)
        m_report = MakeFormReport();
    return *m_report;
}

void EntryPage::LoadDocumentToEntry()
{
    form.LoadDocumentToEntry();
    // The radio buttons follow the loaded method; checking one fires toggled, which writes the
    // same index back.
    showPaymentMethod();
}

void EntryPage::showPaymentMethod() { methods[form.PaymentMethod]->setChecked(true); }

void EntryPage::ComboBox1KeyPress(QChar& key)
{
    // Every key other than Enter passes to the box unchanged.
    if (key != QChar(WidgetEvents::Enter))
        return;
    key = QChar();
    Query& qdw7 = DemoDM->qdw7;
    qdw7.setSql(QStringLiteral("select * from wy_jkdwb where pyzjh like :pyzjh or jkdwmc like :jkdwmc order by iid "));
    // The typed text is matched anywhere in either the pinyin initials or the name; for example,
    // "ab" becomes the pattern "%ab%".
    const QString pattern = QLatin1Char('%') + form.ComboBox1.text() + QLatin1Char('%');
    qdw7.setParam(QStringLiteral("pyzjh"), pattern);
    qdw7.setParam(QStringLiteral("jkdwmc"), pattern);
    qdw7.open();
    // PayerPicked is reset so that only a pick made during this search counts.
    PayerPicked = false;
    if (qdw7.recordCount() == 0) {
        // A payer not on file: the typed text stays, and saving adds it.
        focusOn(Edit2);
        return;
    }
    // A single match is taken at once; with several, the name is taken only if PayerPicked is true
    // after the list dialog, and otherwise the text is cleared.
    bool take = true;
    if (qdw7.recordCount() > 1) {
        TFormdcjkdw pickList(window());
        pickList.exec();
        take = PayerPicked;
    }
    // The name is read from qdw7's current row.
    form.ComboBox1.setText(take ? qdw7.fieldByName(QStringLiteral("jkdwmc")).asString() : QString());
    qdw7.close();
    focusOn(Edit2);
}

void EntryPage::PickItem(int line)
{
    Query& qdcwp = DemoDM->qdcwp;
    // The scope guard closes the query on every return path.
    const auto closeQuery = qScopeGuard([&qdcwp] { qdcwp.close(); });
    qdcwp.setSql(QStringLiteral("select * from  x_spmcb order by bh "));
    qdcwp.open();
    if (qdcwp.recordCount() == 0) {
        shell::showMessage(QStringLiteral("没有查询到您需要的数据！"));
        return;
    }
    TFormdcwpxx search(window());
    // Any result other than ResultYes leaves the line unchanged.
    if (search.exec() != TFormdcwpxx::ResultYes)
        return;
    const EntryForm::Line fields = form.line(line);
    fields.item->setText(qdcwp.fieldByName(QStringLiteral("bh")).asString());
    if (fields.content)
        fields.content->setText(QString());
    fields.unit->setText(qdcwp.fieldByName(QStringLiteral("dw")).asString());
    // The focus moves to the quantity, where the line arithmetic continues.
    focusOn(lines[line].quantity);
}
