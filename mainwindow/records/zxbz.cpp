/*
 * Shows a fixed support panel: the style's information icon, the application title in the font
 * songFont(24) gives made bold, and the contact text. A single 返回 button rejects the dialog.
 * Everything sits in one framed panel that fills the dialog without margins. The icon has a left
 * column of its own, and title, text and button are stacked in the stretching right column.
 */
#include "zxbz.h"

#include "formmain.h"
#include "guard.h"
#include "widgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Shown in Label2 as it stands; each line break starts a new line of the label.
const QString kContact = QStringLiteral(
    "技术支持：Quorvi 开发组\n"
    "电子邮件：support@quorvi.example\n"
    "服务时间：工作日 9:00－17:30\n"
    "来信请写明单位名称、联系人、联系电话和所遇到的问题，我们将尽快答复。");

}

TFormzxbz::TFormzxbz(QWidget* owner) : QDialog(owner)
{
    setUpDialog(this, {QStringLiteral("Formzxbz"), QStringLiteral("在线技术支持"), QSize(989, 386), 14, true});

    Panel1 = named(new QFrame(this), QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Image1 = named(new QLabel(Panel1), QStringLiteral("Image1"));
    // Taken from the current style's standard information icon at 48 by 48, so it follows the
    // platform's look.
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    Label1 = named(new QLabel(kApplicationTitle, Panel1), QStringLiteral("Label1"));
    QFont title = songFont(24);
    title.setBold(true);
    Label1->setFont(title);
    Label2 = named(new QLabel(kContact, Panel1), QStringLiteral("Label2"));
    // Mouse selection lets the operator copy the contact lines; the label still cannot be edited.
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    BitBtn3 = named(new QPushButton(QStringLiteral("返回"), Panel1), QStringLiteral("BitBtn3"));
    fitToText(BitBtn3, QSize(89, 33));

    auto* panel = new QGridLayout(Panel1);
    panel->setContentsMargins(40, 30, 40, 24);
    panel->setHorizontalSpacing(24);
    panel->addWidget(Image1, 0, 0, Qt::AlignTop);
    panel->addWidget(Label1, 0, 1);
    panel->addWidget(Label2, 1, 1, Qt::AlignTop);
    panel->addWidget(BitBtn3, 2, 1, Qt::AlignRight);
    // Row 1, the contact text, takes the spare height, keeping the title at the top and the button
    // at the bottom; column 1 takes the spare width.
    panel->setRowStretch(1, 1);
    panel->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    growToContents(this);

    centerOnScreen(this);
    onClick(BitBtn3, [this] { BitBtn3Click(); });
}

void TFormzxbz::BitBtn3Click() { reject(); }
