#include "dcjkdw.h"

#include "DataMod.h"
#include "guard.h"
#include "widgetevents.h"
#include "widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

bool PayerPicked = false;

TFormdcjkdw::TFormdcjkdw(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Formdcjkdw"));
    setWindowTitle(QStringLiteral("单位信息查询"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(songFont(12));
    setFixedSize(529, 496);

    DBGrid1 = named(new QTableView(this), QStringLiteral("DBGrid1"));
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

    onClick(BitBtn1, [this] { BitBtn1Click(); });
    onClick(BitBtn2, [this] { BitBtn2Click(); });
    WidgetEvents* grid = WidgetEvents::of(DBGrid1);
    grid->keyPress = [this](QChar& key) { DBGrid1KeyPress(key); };
    grid->doubleClick = [this] { DBGrid1DblClick(); };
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

void TFormdcjkdw::DBGrid1KeyPress(QChar& key)
{
    if (key == QChar(WidgetEvents::Enter)) {
        key = QChar();
        BitBtn1->click();
    }
}

void TFormdcjkdw::DBGrid1DblClick() { BitBtn1->click(); }
