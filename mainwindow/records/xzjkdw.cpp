/*
 * Builds the add-payer dialog as a two-row grid. On 保存 it inserts the typed name into wy_jkdwb
 * through the shared query DemoDM->qins, clears the field and has MasterDataPage reload its
 * payers. 返回 rejects the dialog, which otherwise stays open between saves.
 */
#include "xzjkdw.h"

#include "DataMod.h"
#include "MasterDataPage.h"
#include "guard.h"
#include "shell.h"
#include "widgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormxzjkdw::TFormxzjkdw(QWidget* owner) : QDialog(owner)
{
    setUpDialog(this, {QStringLiteral("Formxzjkdw"), QStringLiteral("添加交款单位"), QSize(420, 150), 12, true});

    Label1 = named(new QLabel(QStringLiteral("交款单位名称"), this), QStringLiteral("Label1"));
    Edit1 = named(new QLineEdit(this), QStringLiteral("Edit1"));
    BitBtn1 = named(new QPushButton(QStringLiteral("保存"), this), QStringLiteral("BitBtn1"));
    BitBtn2 = named(new QPushButton(QStringLiteral("返回"), this), QStringLiteral("BitBtn2"));
    // Auto-default is off, so a button that takes focus does not become the dialog's default for
    // Enter.
    for (QPushButton* button : {BitBtn1, BitBtn2}) {
        button->setAutoDefault(false);
        fitToText(button, QSize(75, 25));
    }

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(24, 24, 24, 20);
    grid->setVerticalSpacing(20);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 3);
    grid->addWidget(BitBtn1, 1, 2);
    grid->addWidget(BitBtn2, 1, 3);
    // Only the name column stretches, so a wider dialog widens the field while both buttons keep
    // their columns.
    grid->setColumnStretch(1, 1);
    setTabOrder(Edit1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    growToContents(this);

    centerOnScreen(this);
    onClick(BitBtn1, [this] { BitBtn1Click(); });
    onClick(BitBtn2, [this] { BitBtn2Click(); });
}

void TFormxzjkdw::BitBtn1Click()
{
    // Only a truly empty field is refused; a name of spaces alone is saved.
    if (Edit1->text().isEmpty()) {
        shell::showMessage(QStringLiteral("交款单位名称不能为空！"));
        return;
    }
    // The name as typed; a name on file already is added again, and no pinyin initials are kept.
    Query& qins = DemoDM->qins;
    qins.setSql(QStringLiteral("insert into wy_jkdwb(jkdwmc) values(:jkdwmc) "));
    qins.setParam(QStringLiteral("jkdwmc"), Edit1->text());
    // A failed insert throws from execSql before the field is cleared, so the typed name stays for
    // another try.
    qins.execSql();
    Edit1->clear();
    MasterDataPage::ReloadPayers();
}

void TFormxzjkdw::BitBtn2Click() { reject(); }
