/*
 * Builds the master-data page as three boxes side by side inside GroupBox2, for payers, collection
 * items and operators, each with a grid over a DemoDM model. Item and operator edits are written
 * straight to x_spmcb and zgxxb through DemoDM's shared queries qins, qup and qcx. After each
 * write the list queries qdwf, qwpcx and qc are reopened. Payers are added through the TFormxzjkdw
 * dialog. ReloadLists is what the main window calls when the operator switches to this page. The
 * operators grid is given delete and post checks that guard the built-in operator's code.
 */
#include "MasterDataPage.h"

#include "DataMod.h"
#include "Passwords.h"
#include "Refuse.h"
#include "Schema.h"
#include "datagrid.h"
#include "guard.h"
#include "shell.h"
#include "widgetevents.h"
#include "widgets.h"
#include "xzjkdw.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each list is ordered by iid.
const QString kPayerList = QStringLiteral("select * from wy_jkdwb order by iid ");
const QString kOperatorList = QStringLiteral("select * from zgxxb order by iid ");
const QString kItemList = QStringLiteral("select * from x_spmcb order by iid ");

void reload(Query& list, const QString& select)
{
    list.setSql(select);
    list.open();
}

// The question before a delete: Yes goes on.
bool confirmDelete()
{
    // Returns true only for Yes; No, or closing the box, gives false.
    return shell::messageBox(QStringLiteral("您确定要删除些条记录吗？"), QStringLiteral("询问"), shell::Buttons::YesNo,
                             shell::Icon::Question)
        == shell::Yes;
}

// The built-in operator is neither deleted nor given another code: without it nobody could log in.
void keepFirstOperator(const QString& storedCode)
{
    // Compares the code as stored in the table, not a code being typed.
    if (storedCode == kFirstOperatorCode)
        Refuse(QStringLiteral("系统默认超级用户不能删除！"));
}

// The operators grid writes no row that changes the built-in operator's code or leaves a code empty.
void checkOperatorRow(const QueryModel::RowChange& change)
{
    const QString code = change.text(QStringLiteral("py"));
    // Only an existing row whose code changes is checked here. A new row has no stored code, and
    // the built-in row may still be posted with its code unchanged, for example with a new name.
    // The empty-code rule below holds for new and existing rows alike.
    if (!change.newRow && code != change.stored.value(QStringLiteral("py")))
        keepFirstOperator(change.stored.value(QStringLiteral("py")));
    if (code.isEmpty())
        Refuse(QStringLiteral("用户编号不能为空！"));
}

QPushButton* button(const QString& caption, QWidget* parent, const char* name)
{
    auto* made = named(new QPushButton(caption, parent), QLatin1String(name));
    // Buttons made here are never the default button, so Enter in a field presses none of them.
    made->setAutoDefault(false);
    made->setMinimumSize(75, 25);
    return made;
}

QFrame* panel(QWidget* parent, const char* name)
{
    auto* made = named(new QFrame(parent), QLatin1String(name));
    made->setFrameShape(QFrame::StyledPanel);
    return made;
}

// A box of the page: its full width where the window has room, narrower down to the smallest
// width on a small screen, so the three boxes fit side by side within 1024 pixels.
void setWidths(QGroupBox* box, int smallest, int full)
{
    // The smallest widths add up to 250 + 300 + 340 = 890 pixels, which fits 1024; the full widths
    // add up to 300 + 369 + 400 = 1069.
    box->setMinimumWidth(smallest);
    box->setMaximumWidth(full);
}

DataGrid* grid(QWidget* parent, const char* name, QueryModel& model, const QList<QueryModel::Column>& columns)
{
    auto* made = named(new DataGrid(parent), QLatin1String(name));
    // Each column is given as field, title and width in pixels.
    model.setColumns(columns);
    made->setQueryModel(&model);
    return made;
}

}

MasterDataPage::MasterDataPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MasterDataPage"));
    GroupBox2 = named(new QGroupBox(QStringLiteral("交款单位维护"), this), QStringLiteral("GroupBox2"));
    buildPayers();
    buildItems();
    buildOperators();

    auto* boxes = new QHBoxLayout(GroupBox2);
    for (QGroupBox* box : {GroupBox9, GroupBox8, GroupBox4})
        boxes->addWidget(box, box->maximumWidth());
    boxes->addStretch();
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(GroupBox2);

    setTabOrder();
    connectHandlers();
}

void MasterDataPage::buildPayers()
{
    GroupBox9 = named(new QGroupBox(GroupBox2), QStringLiteral("GroupBox9"));
    setWidths(GroupBox9, 250, 300);
    Panel1 = panel(GroupBox9, "Panel1");
    BitBtn37 = button(QStringLiteral("新增"), Panel1, "BitBtn37");
    DBGrid2 = grid(GroupBox9, "DBGrid2", DemoDM->qdwf_s, {{QStringLiteral("jkdwmc"), QStringLiteral("交款单位名称"), 250}});
    DBGrid2->setRowSelect(true);

    auto* top = new QHBoxLayout(Panel1);
    top->addWidget(BitBtn37);
    top->addStretch();
    auto* box = new QVBoxLayout(GroupBox9);
    box->addWidget(Panel1);
    box->addWidget(DBGrid2, 1);
}

void MasterDataPage::buildItems()
{
    GroupBox8 = named(new QGroupBox(QStringLiteral("征收项目信息"), GroupBox2), QStringLiteral("GroupBox8"));
    setWidths(GroupBox8, 300, 369);
    Panel2 = panel(GroupBox8, "Panel2");
    Edit37 = named(new QLineEdit(Panel2), QStringLiteral("Edit37"));
    Edit39 = named(new QLineEdit(Panel2), QStringLiteral("Edit39"));
    BitBtn27 = button(QStringLiteral("保存"), Panel2, "BitBtn27");
    BitBtn36 = button(QStringLiteral("删除"), Panel2, "BitBtn36");
    DBGrid8 = grid(GroupBox8, "DBGrid8", DemoDM->qwpcx_s,
                   {{QStringLiteral("bh"), QStringLiteral("征收项目"), 200}, {QStringLiteral("dw"), QStringLiteral("单位"), 100}});
    DBGrid8->setRowSelect(true);
    // Outside every layout, beyond the box's right edge: never drawn, yet in the tab order.
    BitBtn28 = button(QStringLiteral("删除"), GroupBox8, "BitBtn28");
    BitBtn28->setGeometry(552, 24, 75, 25);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("征收项目"), Edit37);
    fields->addRow(QStringLiteral("单位"), Edit39);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn27);
    buttons->addWidget(BitBtn36);
    auto* top = new QVBoxLayout(Panel2);
    top->addLayout(fields);
    top->addLayout(buttons);
    auto* box = new QVBoxLayout(GroupBox8);
    box->addWidget(Panel2);
    box->addWidget(DBGrid8, 1);
}

void MasterDataPage::buildOperators()
{
    GroupBox4 = named(new QGroupBox(QStringLiteral("操作人员维护"), GroupBox2), QStringLiteral("GroupBox4"));
    setWidths(GroupBox4, 340, 400);
    Edit19 = named(new QLineEdit(GroupBox4), QStringLiteral("Edit19"));
    Edit20 = named(new QLineEdit(GroupBox4), QStringLiteral("Edit20"));
    Edit21 = named(new QLineEdit(GroupBox4), QStringLiteral("Edit21"));
    // Masks the password as it is typed.
    showAsPassword(Edit21);
    BitBtn14 = button(QStringLiteral("保存"), GroupBox4, "BitBtn14");
    BitBtn15 = button(QStringLiteral("删除"), GroupBox4, "BitBtn15");
    DBGrid4 = grid(GroupBox4, "DBGrid4", DemoDM->qc_s,
                   {{QStringLiteral("py"), QStringLiteral("用户编号"), 120}, {QStringLiteral("zgxm"), QStringLiteral("名称"), 200}});
    DBGrid4->setEditable(true);
    // Reads the code from qc's current row, not from the grid's model qc_s.
    DBGrid4->setDeleteCheck([] { keepFirstOperator(DemoDM->qc.fieldByName(QStringLiteral("py")).asString()); });
    DBGrid4->setPostCheck(checkOperatorRow);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("用户编号"), Edit19);
    fields->addRow(QStringLiteral("名称"), Edit20);
    fields->addRow(QStringLiteral("密码"), Edit21);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn14);
    buttons->addWidget(BitBtn15);
    auto* box = new QVBoxLayout(GroupBox4);
    box->addLayout(fields);
    box->addLayout(buttons);
    box->addWidget(DBGrid4, 1);
}

void MasterDataPage::setTabOrder()
{
    // Each widget is chained to the next, 14 in all. Edit39 (单位) comes before Edit37 (征收项目), and
    // the unseen BitBtn28 sits between DBGrid8 and Edit39.
    const QList<QWidget*> order{BitBtn37, DBGrid2, DBGrid8, BitBtn28, Edit39, Edit37, BitBtn27, BitBtn36,
                                DBGrid4,  Edit19,  Edit20,  Edit21,   BitBtn14, BitBtn15};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void MasterDataPage::connectHandlers()
{
    onClick(BitBtn37, [this] { BitBtn37Click(); });
    onClick(BitBtn27, [this] { BitBtn27Click(); });
    onClick(BitBtn36, [this] { BitBtn36Click(); });
    onClick(BitBtn28, [this] { BitBtn28Click(); });
    onClick(BitBtn14, [this] { BitBtn14Click(); });
    onClick(BitBtn15, [this] { BitBtn15Click(); });
}

void MasterDataPage::ReloadLists()
{
    // All three queries are closed before any reopens; they reopen as payers, then operators, then
    // items.
    DemoDM->qdwf.close();
    DemoDM->qc.close();
    DemoDM->qwpcx.close();
    ReloadPayers();
    reload(DemoDM->qc, kOperatorList);
    reload(DemoDM->qwpcx, kItemList);
}

// Payers alone can be reloaded through this method; ReloadLists goes through it too.
void MasterDataPage::ReloadPayers() { reload(DemoDM->qdwf, kPayerList); }

void MasterDataPage::BitBtn37Click()
{
    TFormxzjkdw Formxzjkdw(window());
    Formxzjkdw.exec();
}

void MasterDataPage::BitBtn27Click()
{
    // Only the item text is required; the unit may be left empty.
    if (Edit37->text().isEmpty()) {
        shell::showMessage(QStringLiteral("编号不能为空"));
        return;
    }
    Query& qins = DemoDM->qins;
    qins.setSql(QStringLiteral("insert into x_spmcb(bh,mc,dw) values(:bh,:mc,:dw)"));
    qins.setParam(QStringLiteral("bh"), Edit37->text());
    // The search dialog matches on bh or mc; because mc is always empty here, an item added this
    // way is found only through its bh.
    qins.setParam(QStringLiteral("mc"), QStringLiteral("")); // an empty text, not a null
    qins.setParam(QStringLiteral("dw"), Edit39->text());
    qins.execSql();
    Edit37->clear();
    Edit39->clear();
    // The fields are cleared and the list reloaded only after execSql returns.
    reload(DemoDM->qwpcx, kItemList);
}

void MasterDataPage::BitBtn36Click()
{
    // An empty list returns before the question is asked.
    if (!DemoDM->qwpcx.hasRows() || !confirmDelete())
        return;
    deleteCurrentItem();
}

void MasterDataPage::BitBtn28Click()
{
    // Deletes the current item without asking.
    if (DemoDM->qwpcx.hasRows())
        deleteCurrentItem();
}

void MasterDataPage::deleteCurrentItem()
{
    Query& qup = DemoDM->qup;
    qup.setSql(QStringLiteral("delete from x_spmcb where iid= :iid "));
    // Takes the iid from qwpcx's current row; the reload afterwards drops the deleted row from the
    // list.
    qup.setParam(QStringLiteral("iid"), DemoDM->qwpcx.fieldByName(QStringLiteral("iid")).asInteger());
    qup.execSql();
    reload(DemoDM->qwpcx, kItemList);
}

void MasterDataPage::BitBtn14Click()
{
    // Checks the code, the name and the password in that order; the first empty field's message is
    // shown and nothing is saved.
    for (const auto& [edit, message] : {std::pair{Edit19, "用户编号不能为空！"}, {Edit20, "名称不能为空！"}, {Edit21, "密码不能为空！"}}) {
        if (edit->text().isEmpty()) {
            shell::showMessage(QString::fromUtf8(message));
            return;
        }
    }
    Query& qcx = DemoDM->qcx;
    qcx.setSql(QStringLiteral("select * from zgxxb where py= :py "));
    qcx.setParam(QStringLiteral("py"), Edit19->text());
    qcx.open();
    // The password is stored as its hash, as the login checks it.
    Query& qins = DemoDM->qins;
    // A code not yet in zgxxb is inserted; for an existing code the name and password are
    // replaced, so 保存 both adds and edits an operator by code.
    if (qcx.recordCount() == 0)
        qins.setSql(QStringLiteral("insert into zgxxb(py,zgxm,mm) values(:py,:zgxm,:mm)"));
    else
        qins.setSql(QStringLiteral("update zgxxb set zgxm= :zgxm ,mm= :mm where py= :py "));
    qins.setParam(QStringLiteral("py"), Edit19->text());
    qins.setParam(QStringLiteral("zgxm"), Edit20->text());
    qins.setParam(QStringLiteral("mm"), HashPassword(Edit21->text()));
    qins.execSql();
    Edit19->clear();
    Edit20->clear();
    Edit21->clear();
    // The focus goes back to the code field, ready for the next operator.
    focusOn(Edit19);
    qcx.close();
    reload(DemoDM->qc, kOperatorList);
}

void MasterDataPage::BitBtn15Click()
{
    Query& qc = DemoDM->qc;
    if (!qc.hasRows())
        return;
    // The code is read before the question, and the built-in check runs before confirmDelete is
    // called.
    const QString code = qc.fieldByName(QStringLiteral("py")).asString();
    keepFirstOperator(code);
    if (!confirmDelete())
        return;
    Query& qup = DemoDM->qup;
    qup.setSql(QStringLiteral("delete from zgxxb where py= :py "));
    qup.setParam(QStringLiteral("py"), code);
    qup.execSql();
    // Reloading the list drops the deleted operator from the grid.
    reload(qc, kOperatorList);
}
