#include "dl.h"

#include "DataMod.h"
#include "Global.h"
#include "Passwords.h"
#include "Schema.h"
#include "environment.h"
#include "errors.h"
#include "guard.h"
#include "shell.h"
#include "widgetevents.h"
#include "widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormdl* Formdl = nullptr;

namespace {

// Opens the connection; on failure says "data error" and asks the program to end. The key is read
// from the settings file: when another program holds that file, the message names it instead, so
// that the operator knows what to close before starting again.
bool openConnectionOrEnd()
{
    try {
        DemoDM->OpenConnection(environment::programFolder(), DatabasePassword(GlobalSettings->IniFileName));
        return true;
    } catch (const Exception& error) {
        const auto* inOut = dynamic_cast<const EInOutError*>(&error);
        if (inOut && inOut->fileInUse())
            shell::showError(inOut->message());
        else
            shell::showMessage(QStringLiteral("data error"));
    }
    shell::terminate();
    return false;
}

}

TFormdl::TFormdl()
{
    // No system menu and no close box: the two buttons are the way out.
    setUpDialog(this, {QStringLiteral("Formdl"), QStringLiteral("用户登陆"), QSize(453, 356), 14});

    Label1 = named(new QLabel(QStringLiteral("用户编号"), this), QStringLiteral("Label1"));
    ComboBox1 = named(new StoredNamesBox(10, this), QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setCompleter(nullptr);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    wheelOnlyWithFocus(ComboBox1);
    Label2 = named(new QLabel(QStringLiteral("密码"), this), QStringLiteral("Label2"));
    Edit1 = named(new QLineEdit(this), QStringLiteral("Edit1"));
    showAsPassword(Edit1);
    BitBtn1 = named(new QPushButton(QStringLiteral("确定"), this), QStringLiteral("BitBtn1"));
    BitBtn2 = named(new QPushButton(QStringLiteral("退出"), this), QStringLiteral("BitBtn2"));
    // Neither button is the default: Enter clicks a button only while it has the focus.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    Label3 = named(new QLabel(QStringLiteral("提示：所有用户的默认密码为 %1，登录后请修改。").arg(kDefaultOperatorPassword), this),
                   QStringLiteral("Label3"));
    QFont hint = songFont(12);
    hint.setBold(true);
    Label3->setFont(hint);
    Label3->setStyleSheet(QStringLiteral("color: blue;"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(60, 70, 60, 40);
    grid->setVerticalSpacing(22);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ComboBox1, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit1, 1, 1, 1, 2);
    grid->addWidget(BitBtn1, 2, 1);
    grid->addWidget(BitBtn2, 2, 2);
    grid->addWidget(Label3, 3, 0, 1, 3, Qt::AlignCenter);
    grid->setRowStretch(4, 1);
    setTabOrder(ComboBox1, Edit1);
    setTabOrder(Edit1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    growToContents(this);

    WidgetEvents::of(ComboBox1)->keyPress = [this](QChar& key) { ComboBox1KeyPress(key); };
    WidgetEvents::of(Edit1)->keyPress = [this](QChar& key) { Edit1KeyPress(key); };
    onClick(BitBtn1, [this] { BitBtn1Click(); });
    onClick(BitBtn2, [this] { BitBtn2Click(); });
}

void TFormdl::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centerOnScreen(this);
    guarded([this] { FormShow(); });
}

void TFormdl::FormShow()
{
    m_loggedIn = false;
    focusOn(ComboBox1);
    if (!openConnectionOrEnd()) {
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    Query& qcx = DemoDM->qcx;
    qcx.setSql(QStringLiteral("select * from zgxxb order by iid "));
    qcx.open();
    ComboBox1->clear();
    for (qcx.first(); !qcx.eof(); qcx.next())
        ComboBox1->addItem(qcx.fieldByName(QStringLiteral("py")).asString());
    qcx.close();
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(GlobalSettings->ss_czy);
}

void TFormdl::ComboBox1KeyPress(QChar& key)
{
    if (key == QChar(WidgetEvents::Enter)) {
        focusOn(Edit1);
        key = QChar();
    }
}

void TFormdl::Edit1KeyPress(QChar& key)
{
    if (key == QChar(WidgetEvents::Enter)) {
        key = QChar();
        BitBtn1->click();
    }
}

void TFormdl::BitBtn1Click()
{
    const QString code = ComboBox1->currentText();
    if (code.isEmpty()) {
        shell::showMessage(QStringLiteral("用户编号不能为空"));
        focusOn(ComboBox1);
        return;
    }
    // The code compares without regard to case; each operator of that code has its password
    // stored as a hash, which the typed password must match, letters A-Z in either case.
    Query& qcx = DemoDM->qcx;
    qcx.setSql(QStringLiteral("select * from zgxxb where py= :py "));
    qcx.setParam(QStringLiteral("py"), code);
    qcx.open();
    bool matched = false;
    for (qcx.first(); !qcx.eof() && !matched; qcx.next())
        matched = VerifyPassword(qcx.fieldByName(QStringLiteral("mm")).asString(), Edit1->text());
    if (!matched) {
        qcx.close();
        shell::showMessage(QStringLiteral("用户编号或密码不对！"));
        return;
    }
    GlobalSettings->ss_czy = code;
    try {
        GlobalSettings->SaveSettings();
    } catch (const EInOutError& error) {
        // The operator is known: only remembering the code waits for the other program, and the
        // next write of the settings stores it. A settings file that cannot be written stops here.
        if (!error.fileInUse())
            throw;
        shell::showError(error.message());
    }
    m_loggedIn = true;
    accept();
}

void TFormdl::BitBtn2Click()
{
    shell::terminate();
    reject();
}

void TFormdl::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc do nothing by themselves in this dialog.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void TFormdl::closeEvent(QCloseEvent* event)
{
    // Closed by the window manager without a login: the program ends.
    if (!m_loggedIn)
        shell::terminate();
    QDialog::closeEvent(event);
}

bool LoginAndConnect()
{
    Formdl->exec();
    if (!DemoDM->democnn.connected())
        return openConnectionOrEnd();
    return true;
}
