/*
 * Builds the collection-item search dialog: a strip with 确定, 取消, the search text and 查询 above a
 * grid that shows DemoDM->qdcwp_s with the columns bh and dw. 查询 reopens DemoDM->qdcwp with the
 * items whose code or name contains the typed text. 确定 and 取消 end the dialog with ResultYes (6)
 * and ResultNo (7). Enter is swallowed by keyPressEvent, so that key never presses a button.
 */
#include "dcwpxx.h"

#include "DataMod.h"
#include "guard.h"
#include "widgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFormdcwpxx::TFormdcwpxx(QWidget* owner) : QDialog(owner)
{
    setUpDialog(this, {QStringLiteral("Formdcwpxx"), QStringLiteral("征收项目信息查询"), QSize(766, 537), 12, true});

    GroupBox1 = named(new QGroupBox(QStringLiteral("查询信息"), this), QStringLiteral("GroupBox1"));
    GroupBox1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // as tall as its title and buttons need
    BitBtn1 = named(new QPushButton(QStringLiteral("确定"), GroupBox1), QStringLiteral("BitBtn1"));
    BitBtn2 = named(new QPushButton(QStringLiteral("取消"), GroupBox1), QStringLiteral("BitBtn2"));
    Label1 = named(new QLabel(QStringLiteral("输入征收项目"), GroupBox1), QStringLiteral("Label1"));
    Edit1 = named(new QLineEdit(GroupBox1), QStringLiteral("Edit1"));
    BitBtn3 = named(new QPushButton(QStringLiteral("查询"), GroupBox1), QStringLiteral("BitBtn3"));
    // No default button: Enter in the search text does nothing.
    for (QPushButton* button : {BitBtn1, BitBtn2, BitBtn3}) {
        button->setAutoDefault(false);
        button->setMinimumWidth(75);
    }
    auto* search = new QHBoxLayout(GroupBox1);
    search->addWidget(BitBtn1);
    search->addWidget(BitBtn2);
    search->addStretch();
    search->addWidget(Label1);
    search->addWidget(Edit1, 1);
    search->addStretch();
    search->addWidget(BitBtn3);

    DBGrid1 = named(new QTableView(this), QStringLiteral("DBGrid1"));
    // Columns 0 and 1 sized below are these two in this order: bh gets 325 pixels and dw gets 90.
    DemoDM->qdcwp_s.setColumns({{QStringLiteral("bh"), QStringLiteral("征收项目")}, {QStringLiteral("dw"), QStringLiteral("单位")}});
    bindGrid(DBGrid1, &DemoDM->qdcwp_s);
    DBGrid1->setColumnWidth(0, 325);
    DBGrid1->setColumnWidth(1, 90);
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(GroupBox1);
    layout->addWidget(DBGrid1, 1);
    growToContents(this);

    // done() with 6 or 7 makes exec() return these values rather than Accepted or Rejected, so
    // callers compare against ResultYes and ResultNo.
    onClick(BitBtn1, [this] { done(ResultYes); });
    onClick(BitBtn2, [this] { done(ResultNo); });
    onClick(BitBtn3, [this] { BitBtn3Click(); });
    pickWith(DBGrid1, BitBtn1);
}

void TFormdcwpxx::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs after the base handler on every show, not only the first, so the grid takes the focus
    // each time the dialog opens.
    guarded([this] { FormShow(); });
}

void TFormdcwpxx::keyPressEvent(QKeyEvent* event)
{
    // Enter reaches no default button here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting the key without passing it to QDialog keeps QDialog's own Enter handling from
        // pressing a button; every other key still goes to QDialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormdcwpxx::FormShow() { DBGrid1->setFocus(); }

void TFormdcwpxx::BitBtn3Click()
{
    Query& qdcwp = DemoDM->qdcwp;
    // Both parameters get the same pattern. For example, the text "水" gives "%水%". An empty text
    // gives "%%", which matches every row whose bh or mc is not null. A % or _ typed in the text
    // acts as a LIKE wildcard, because the text is not escaped.
    qdcwp.setSql(QStringLiteral("select * from  x_spmcb where bh like :bh or mc like :mc  order by bh "));
    const QString pattern = QLatin1Char('%') + Edit1->text() + QLatin1Char('%');
    qdcwp.setParam(QStringLiteral("bh"), pattern);
    qdcwp.setParam(QStringLiteral("mc"), pattern);
    qdcwp.open();
}
