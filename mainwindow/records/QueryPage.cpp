/*
 * Runs the query page on the shared data module. The filter edits feed BitBtn6Click, which
 * rebuilds two statements with the same filters: qwycx for the listed rows and qsum for the total
 * shown in SumPanel. The grid is bound to DemoDM->qwycx_s with the columns of kListColumns. The
 * edit, delete and export actions work on qwycx and return at once when it has no rows. Editing
 * shows the entry page through the callback given at construction, and the two batch actions go
 * through runBatch, which reports progress in the status bar and blocks the batch menu until it
 * returns.
 */
#include "QueryPage.h"

#include "BatchOutput.h"
#include "DBGridEh.h"
#include "DataMod.h"
#include "EntryPage.h"
#include "Pickdate.h"
#include "SaveGridAsXls.h"
#include "environment.h"
#include "guard.h"
#include "rtl.h"
#include "shell.h"
#include "widgets.h"

#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// The columns of the list: field, title, width.
const QList<QueryModel::Column> kListColumns{
    {QStringLiteral("xh"), QStringLiteral("自动编号"), 80},    {QStringLiteral("sddh"), QStringLiteral("手工单号"), 128},
    {QStringLiteral("jkdw"), QStringLiteral("交款单位"), 159}, {QStringLiteral("bh1"), QStringLiteral("征收项目1"), 80},
    {QStringLiteral("je1"), QStringLiteral("金额1"), 99},      {QStringLiteral("bh2"), QStringLiteral("征收项目2"), 115},
    {QStringLiteral("je2"), QStringLiteral("金额2"), 72},      {QStringLiteral("bh3"), QStringLiteral("征收项目3"), 82},
    {QStringLiteral("je3"), QStringLiteral("金额3"), 99},      {QStringLiteral("bh4"), QStringLiteral("征收项目4"), 90},
    {QStringLiteral("je4"), QStringLiteral("金额4"), 90},      {QStringLiteral("bh5"), QStringLiteral("征收项目5"), 70},
    {QStringLiteral("je5"), QStringLiteral("金额5"), 133},     {QStringLiteral("hjje"), QStringLiteral("合计金额"), 130},
    {QStringLiteral("bz"), QStringLiteral("备注"), 99},        {QStringLiteral("jsr"), QStringLiteral("收款人"), 99},
    {QStringLiteral("drq"), QStringLiteral("交款日期"), 99},
};

// A query given a new statement of one line, without parameters.
void restart(Query& query, const QString& firstLine)
{
    // After these three calls the query holds only firstLine. Callers append further lines and set
    // parameters before they open or execute it.
    query.close();
    query.clearSql();
    query.addSql(firstLine);
}

}

// buildControls must run first, because layOut and connectHandlers use the widgets it creates.
QueryPage::QueryPage(QWidget* parent, EntryPage* entry, std::function<void()> showEntryPage)
    : QWidget(parent), m_entry(entry), m_showEntryPage(std::move(showEntryPage))
{
    setObjectName(QStringLiteral("QueryPage"));
    buildControls();
    layOut();
    connectHandlers();
}

void QueryPage::buildControls()
{
    GroupBox1 = named(new QGroupBox(QStringLiteral("查询查询"), this), QStringLiteral("GroupBox1"));
    Edit15 = named(new QLineEdit(GroupBox1), QStringLiteral("Edit15"));
    Edit16 = named(new QLineEdit(GroupBox1), QStringLiteral("Edit16"));
    Edit17 = named(new QLineEdit(GroupBox1), QStringLiteral("Edit17"));
    Edit18 = named(new QLineEdit(GroupBox1), QStringLiteral("Edit18"));
    // Each picker is a child of its date edit rather than of the group box, so layOut can place it
    // over the edit's right end. Both pickers start hidden.
    BitBtn18 = named(new QPushButton(QStringLiteral(">>>"), Edit17), QStringLiteral("BitBtn18"));
    BitBtn19 = named(new QPushButton(QStringLiteral(">>>"), Edit18), QStringLiteral("BitBtn19"));
    for (QPushButton* picker : {BitBtn18, BitBtn19}) {
        fitToText(picker, QSize(23, 20));
        picker->hide();
    }
    BitBtn6 = named(new QPushButton(QStringLiteral("查询"), GroupBox1), QStringLiteral("BitBtn6"));
    BitBtn7 = named(new QPushButton(QStringLiteral("修改"), GroupBox1), QStringLiteral("BitBtn7"));
    BitBtn38 = named(new QPushButton(QStringLiteral("批量打印批量生成PDF"), GroupBox1), QStringLiteral("BitBtn38"));
    BitBtn34 = named(new QPushButton(QStringLiteral("删除"), GroupBox1), QStringLiteral("BitBtn34"));
    BitBtn8 = named(new QPushButton(QStringLiteral("导出Excel"), GroupBox1), QStringLiteral("BitBtn8"));
    for (QPushButton* button : {BitBtn6, BitBtn7, BitBtn34, BitBtn8})
        button->setMinimumSize(75, 28);
    // The batch button is wider to fit its longer caption.
    BitBtn38->setMinimumSize(135, 28);
    Label21 = named(new QLabel(QStringLiteral("提示：请先选择下面列表中的一条记录，再点“修改重打印”"), GroupBox1),
                    QStringLiteral("Label21"));
    Label21->setStyleSheet(QStringLiteral("color: blue;"));

    DBGrid1 = named(new DBGridEh(this), QStringLiteral("DBGrid1"));
    DBGrid1->ShowSerialNo = true;
    // The columns are set on the model before the grid takes it, so the grid's first read already
    // has all 17 titles and widths.
    DemoDM->qwycx_s.setColumns(kListColumns);
    DBGrid1->setQueryModel(&DemoDM->qwycx_s);

    ssbb2 = named(new QStatusBar(this), QStringLiteral("ssbb2"));
    ssbb2->setSizeGripEnabled(false);
    // total is a fixed caption. SumPanel beside it receives the number computed in BitBtn6Click,
    // and both panels are 200 pixels wide.
    auto* total = new QLabel(QStringLiteral("合计金额："), ssbb2);
    total->setAlignment(Qt::AlignCenter);
    total->setFrameStyle(QFrame::Panel | QFrame::Raised);
    SumPanel = named(new QLabel(ssbb2), QStringLiteral("SumPanel"));
    // The style's own field frame shows all four edges; a plain sunken panel's lower and right edges
    // are white and vanish on the light page.
    SumPanel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    for (QLabel* panel : {total, SumPanel}) {
        panel->setFixedWidth(200);
        ssbb2->addWidget(panel);
    }

    // popdy is not attached to BitBtn38 as its menu; BitBtn38Click pops it up at the cursor
    // instead.
    popdy = named(new QMenu(this), QStringLiteral("popdy"));
    MenuItem1 = named(popdy->addAction(QStringLiteral("批量打印")), QStringLiteral("MenuItem1"));
    popdy->addSeparator();
    MenuItem3 = named(popdy->addAction(QStringLiteral("批量生成PDF")), QStringLiteral("MenuItem3"));
}

void QueryPage::layOut()
{
    // Each date's ">>>" lies over the right end of its edit.
    for (const auto& [edit, picker] : {std::pair{Edit17, BitBtn18}, {Edit18, BitBtn19}}) {
        // Each date edit is made wide enough for a ten-character text in the form 0000-00-00.
        putButtonInside(edit, picker);
        wideEnoughFor(edit, QStringLiteral("0000-00-00"));
    }

    auto* filters = new QHBoxLayout;
    auto* payerLabel = new QLabel(QStringLiteral("交款单位名\n或拼音助记符"), GroupBox1);
    const std::pair<QLabel*, QLineEdit*> fields[] = {
        {payerLabel, Edit15},
        {new QLabel(QStringLiteral("手动单号"), GroupBox1), Edit16},
        {new QLabel(QStringLiteral("交款日期从"), GroupBox1), Edit17},
        {new QLabel(QStringLiteral("到"), GroupBox1), Edit18},
    };
    for (const auto& [label, edit] : fields) {
        filters->addWidget(label);
        filters->addWidget(edit, 1);
        filters->addSpacing(12);
    }
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {BitBtn6, BitBtn7, BitBtn38, BitBtn34, BitBtn8})
        buttons->addWidget(button);
    buttons->addStretch();

    auto* box = new QVBoxLayout(GroupBox1);
    box->addLayout(filters);
    box->addWidget(Label21);
    box->addLayout(buttons);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 0);
    page->addWidget(GroupBox1);
    page->addWidget(DBGrid1, 1);
    page->addWidget(ssbb2);

    // Tab moves through the filters and then the buttons, but not in their screen order: 导出Excel
    // comes before 删除, and the batch button is last. Each call links one pair, so the nine widgets
    // take eight calls.
    const QList<QWidget*> tabOrder{Edit15, Edit16, Edit17, Edit18, BitBtn6, BitBtn7, BitBtn8, BitBtn34, BitBtn38};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void QueryPage::connectHandlers()
{
    onClick(BitBtn6, [this] { BitBtn6Click(); });
    onClick(BitBtn7, [this] { BitBtn7Click(); });
    onClick(BitBtn34, [this] { BitBtn34Click(); });
    onClick(BitBtn8, [this] { BitBtn8Click(); });
    onClick(BitBtn38, [this] { BitBtn38Click(); });
    // The two menu actions are connected directly, and their handlers run inside guarded.
    connect(MenuItem1, &QAction::triggered, this, [this] { guarded([this] { MenuItem1Click(); }); });
    connect(MenuItem3, &QAction::triggered, this, [this] { guarded([this] { MenuItem3Click(); }); });
    // Only the first picker receives Edit18 as an extra argument. Each picker writes the chosen
    // date text into its own edit.
    new DateEditPicker(Edit17, BitBtn18, [this](const QString& date) { Edit17->setText(date); }, Edit18);
    new DateEditPicker(Edit18, BitBtn19, [this](const QString& date) { Edit18->setText(date); });
}

void QueryPage::StartUp()
{
    // Edit17 gets today minus 30 days and Edit18 gets today, both in rtl::DateToStr format. The
    // text filters are emptied, so the first 查询 uses the payer pattern % alone.
    const QDate today = environment::today();
    Edit15->clear();
    Edit16->clear();
    Edit17->setText(rtl::DateToStr(today.addDays(-30)));
    Edit18->setText(rtl::DateToStr(today));
}

void QueryPage::ShowDateWindow()
{
    Query& qwycx = DemoDM->qwycx;
    // The lower bound is 30 days before the 从 date itself. With the dates set by StartUp, the
    // window therefore starts 60 days before today and ends at the 到 date.
    const QDateTime from = rtl::StrToDateTime(Edit17->text()).addDays(-30);
    // Unlike BitBtn6Click, this ignores the payer and manual-number filters and leaves qsum and
    // SumPanel unchanged.
    restart(qwycx, QStringLiteral("select * from wy_djb where drq>= :rq0 and drq<= :rq1 order by iid "));
    qwycx.setParam(QStringLiteral("rq0"), from);
    qwycx.setParam(QStringLiteral("rq1"), rtl::StrToDateTime(Edit18->text()));
    qwycx.open();
}

void QueryPage::BitBtn6Click()
{
    Query& qsum = DemoDM->qsum;
    Query& qwycx = DemoDM->qwycx;
    // The payer text is the beginning of the initials or of the name; every value is a parameter.
    const QString payer = Edit15->text() + QLatin1Char('%');
    restart(qsum, QStringLiteral("select sum(hjje) as expr1001 from wy_djb where (pyzjh like :pyzjh or jkdw like :jkdw ) "));
    restart(qwycx, QStringLiteral("select * from wy_djb where (pyzjh like :pyzjh or jkdw like :jkdw ) "));
    // Both statements must receive the same filters in the same order, so that the sum covers
    // exactly the listed rows.
    const QList<Query*> both{&qwycx, &qsum};
    for (Query* query : both) {
        query->setParam(QStringLiteral("pyzjh"), payer);
        query->setParam(QStringLiteral("jkdw"), payer);
    }
    // filter appends one condition and sets its parameter on both queries, which keeps their where
    // clauses identical.
    auto filter = [&both](const QString& line, const QString& parameter, const QVariant& value) {
        for (Query* query : both) {
            query->addSql(line);
            query->setParam(parameter, value);
        }
    };
    // A condition is added only when its edit has text, so an empty date edit leaves that end of
    // the range open.
    if (!Edit16->text().isEmpty())
        filter(QStringLiteral(" and sddh= :sddh "), QStringLiteral("sddh"), Edit16->text());
    if (!Edit17->text().isEmpty())
        filter(QStringLiteral(" and drq>= :rq0 "), QStringLiteral("rq0"), rtl::StrToDateTime(Edit17->text()));
    if (!Edit18->text().isEmpty())
        filter(QStringLiteral(" and drq<= :rq1 "), QStringLiteral("rq1"), rtl::StrToDateTime(Edit18->text()));
    // Only the list is ordered; the sum is a single row.
    qwycx.addSql(QStringLiteral(" order by iid "));
    qwycx.open();
    qsum.open();
    // The sum is read as a float, and qsum is closed right after, so it holds no open result
    // between finds.
    SumPanel->setText(rtl::FloatToStr(qsum.fieldByName(QStringLiteral("expr1001")).asFloat()));
    qsum.close();
}

void QueryPage::BitBtn7Click()
{
    const Query& qwycx = DemoDM->qwycx;
    if (!qwycx.hasRows())
        return;
    // Order matters here: the entry page is shown first, then its BitBtn1Click runs, and then
    // LoadDocumentToEntry loads the form.
    m_showEntryPage();
    m_entry->BitBtn1Click();
    m_entry->LoadDocumentToEntry();
}

void QueryPage::BitBtn34Click()
{
    Query& qwycx = DemoDM->qwycx;
    if (!qwycx.hasRows())
        return;
    // Any answer other than Yes leaves the record in place.
    if (shell::messageBox(QStringLiteral("您确定要删除你选择的这条记录吗？"), QStringLiteral("询问"), shell::Buttons::YesNo,
                          shell::Icon::Question)
        != shell::Yes)
        return;
    Query& qup = DemoDM->qup;
    // The delete runs through the separate qup query, keyed on the iid of qwycx's current row.
    // BitBtn6Click then rebuilds qwycx with the same filters, which refreshes both the list and
    // the sum.
    restart(qup, QStringLiteral("delete from wy_djb where iid= :iid "));
    qup.setParam(QStringLiteral("iid"), qwycx.fieldByName(QStringLiteral("iid")).asInteger());
    qup.execSql();
    BitBtn6Click();
}

void QueryPage::BitBtn8Click()
{
    Query& qwycx = DemoDM->qwycx;
    if (!qwycx.hasRows())
        return;
    SaveGridAsXls(qwycx, DBGrid1);
}

void QueryPage::BitBtn38Click()
{
    // A click while runBatch holds m_batchRunning true opens no menu.
    if (!m_batchRunning)
        popdy->popup(QCursor::pos());
}

void QueryPage::MenuItem1Click()
{
    // Both batch actions pass their menu title to runBatch as the name shown in the status bar.
    // Printing also receives the top-level window.
    runBatch(QStringLiteral("批量打印"), [this](const BatchProgress& progress) { BatchPrint(*m_entry, window(), progress); });
}

void QueryPage::MenuItem3Click()
{
    runBatch(QStringLiteral("批量生成PDF"), [this](const BatchProgress& progress) { BatchPdf(*m_entry, progress); });
}

void QueryPage::runBatch(const QString& name, const std::function<void(const BatchProgress&)>& batch)
{
    // m_batchRunning stays true while batch runs and returns to its earlier value when runBatch
    // exits, including when batch throws.
    const QScopedValueRollback running(m_batchRunning, true);
    const BatchProgress progress{
        [this, name](int place, int count, const QString& xh) {
            ssbb2->showMessage(QStringLiteral("%1：第 %2 份，共 %3 份（自动编号 %4）").arg(name).arg(place).arg(count).arg(xh));
            ssbb2->repaint();
        },
        [this] { ssbb2->clearMessage(); }};
    batch(progress);
}
