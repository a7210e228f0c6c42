/*
 * Lays out the backup page as two buttons in a row at its top left: one opens the backup dialog
 * and the other the support dialog. Each dialog is a local object parented to the top-level
 * window, run modally, and destroyed when exec returns.
 */
#include "BackupPage.h"

#include "guard.h"
#include "widgets.h"
#include "xtbf.h"
#include "zxbz.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

BackupPage::BackupPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BackupPage"));
    SpeedButton36 = named(new QToolButton(this), QStringLiteral("SpeedButton36"));
    SpeedButton36->setText(QStringLiteral("数据备份"));
    SpeedButton36->setFixedSize(113, 33);
    BitBtn26 = named(new QPushButton(QStringLiteral("在线帮助"), this), QStringLiteral("BitBtn26"));
    BitBtn26->setAutoDefault(false);
    fitToText(BitBtn26, QSize(89, 33));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton36);
    buttons->addWidget(BitBtn26);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addLayout(buttons);
    // The trailing stretch keeps the button row at the top of the page.
    layout->addStretch();

    onClick(SpeedButton36, [this] { SpeedButton36Click(); });
    onClick(BitBtn26, [this] { BitBtn26Click(); });
}

void BackupPage::SpeedButton36Click()
{
    // Modal; the dialog lives only until exec returns.
    TFormxtbf Formxtbf(window());
    Formxtbf.exec();
}

void BackupPage::BitBtn26Click()
{
    TFormzxbz Formzxbz(window());
    Formzxbz.exec();
}
