/*
 * Payer lookup dialog: a one-column grid of payer names over the shared query qdw7_s, with 确定 and
 * 取消 below it. 确定 sets PayerPicked and accepts; 取消 clears it and rejects.
 */
#include "dcjkdw.h"

#include "DataMod.h"
#include "guard.h"
#include "widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Written only by the two button handlers; a close that reaches neither keeps its previous value.
bool PayerPicked = false;

TFormdcjkdw::TFormdcjkdw(QWidget* owner) : QDialog(owner)
{
    setUpDialog(this, {QStringLiteral("Formdcjkdw"), QStringLiteral("单位信息查询"), QSize(529, 496)});

    DBGrid1 = named(new QTableView(this), QStringLiteral("DBGrid1"));
    // The column title is set on the shared query each time the dialog is built, before the grid
    // is bound to it.
    DemoDM->qdw7_s.setColumns({{QStringLiteral("jkdwmc"), QStringLiteral("交款单位名称")}});
    bindGrid(DBGrid1, &DemoDM->qdw7_s);
    DBGrid1->setColumnWidth(0, 405);
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    DBGrid1->setFixedHeight(441);

    BitBtn1 = named(new QPushButton(QStringLiteral("确定"), this), QStringLiteral("BitBtn1"));
    BitBtn2 = named(new QPushButton(QStringLiteral("取消"), this), QStringLiteral("BitBtn2"));
    for (QPushButton* button : {BitBtn1, BitBtn2}) {
        button->setFixedSize(75, 34);
        // With autoDefault off, neither button becomes the dialog's default, so Enter does not
        // press one on its own.
        button->setAutoDefault(false);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addSpacing(40);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 6);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);
    growToContents(this);

    onClick(BitBtn1, [this] { BitBtn1Click(); });
    onClick(BitBtn2, [this] { BitBtn2Click(); });
    pickWith(DBGrid1, BitBtn1);
}

void TFormdcjkdw::BitBtn1Click()
{
    PayerPicked = true;
    accept();
}

void TFormdcjkdw::BitBtn2Click()
{
    PayerPicked = false;
    reject();
}
