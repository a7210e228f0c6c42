/*
 * Runs the backup dialog. Two radio buttons choose between the default folder under the program
 * folder and a folder typed into Edit1 or picked with the chooser behind BitBtn4. BitBtn1Click
 * creates the folder if needed and refuses a target that is the live database file. It then closes
 * the connection and copies the database over the target with a damage check, and reopens the
 * connection whether or not the copy succeeded. Pauses of kPauseMilliseconds separate the close,
 * the copy and the reopen.
 */
#include "xtbf.h"

#include "BackupFiles.h"
#include "DataMod.h"
#include "Global.h"
#include "environment.h"
#include "guard.h"
#include "qdlj.h"
#include "shell.h"
#include "widgetevents.h"
#include "widgets.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>

namespace {

const QString kCaption = QStringLiteral("提示");
// The pause after closing the connection and before opening it again.
constexpr int kPauseMilliseconds = 80;

void tell(const QString& text, shell::Icon icon)
{
    shell::messageBox(text, kCaption, shell::Buttons::Ok, icon);
}

bool passesFolderKeyFilter(QChar key)
{
    // Only ASCII digits, ASCII letters and backspace pass, so typed text cannot contain
    // separators, spaces or other characters. A path that has them can only come from the chooser.
    return (key >= u'0' && key <= u'9') || (key >= u'A' && key <= u'Z') || (key >= u'a' && key <= u'z')
           || key == QChar(WidgetEvents::Backspace);
}

}

// programFolder is joined without a separator, so the result is a subfolder only when
// programFolder ends with one.
QString DefaultBackupFolder() { return environment::programFolder() + QStringLiteral("backup"); }

TFormxtbf::TFormxtbf(QWidget* owner) : QDialog(owner)
{
    setUpDialog(this, {QStringLiteral("Formxtbf"), QStringLiteral("数据备份与恢复"), QSize(662, 328), 12, true});
    move(200, 172);

    Image1 = named(new QLabel(this), QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
    Image1->setGeometry(24, 20, 32, 32);
    RadioButton1 = named(new QRadioButton(QStringLiteral("备份到系统默认路径"), this), QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(90, 50, 300, 24);
    RadioButton1->setChecked(true);
    RadioButton2 = named(new QRadioButton(QStringLiteral("备份到指定路径"), this), QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(90, 90, 300, 24);
    Label1 = named(new QLabel(QStringLiteral("路径:"), this), QStringLiteral("Label1"));
    Label1->setGeometry(90, 140, 44, 24);
    Edit1 = named(new QLineEdit(this), QStringLiteral("Edit1"));
    Edit1->setGeometry(136, 140, 400, 24);
    // The field and its ... button start disabled, matching RadioButton1 being checked.
    Edit1->setEnabled(false);
    BitBtn4 = named(new QPushButton(QStringLiteral("..."), this), QStringLiteral("BitBtn4"));
    BitBtn4->setGeometry(136 + 400 - 26 - 1, 141, 26, 22); // over the right end of the field
    BitBtn4->setEnabled(false);
    BitBtn1 = named(new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("备份"), this),
                    QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(200, 240, 100, 34);
    BitBtn3 = named(new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("关闭"), this),
                    QStringLiteral("BitBtn3"));
    BitBtn3->setGeometry(370, 240, 100, 34);
    for (QPushButton* button : {BitBtn4, BitBtn1, BitBtn3})
        button->setAutoDefault(false);
    // Tab starts at 备份 and ends at the ... button, and 备份 takes the focus first.
    setTabOrder(BitBtn1, BitBtn3);
    setTabOrder(BitBtn3, RadioButton1);
    setTabOrder(RadioButton1, RadioButton2);
    setTabOrder(RadioButton2, Edit1);
    setTabOrder(Edit1, BitBtn4);
    BitBtn1->setFocus();

    // toggled fires for both buttons on every switch. Only the button being turned on runs its
    // handler, so each switch runs exactly one handler.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            guarded([this] { RadioButton1Click(); });
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            guarded([this] { RadioButton2Click(); });
    });
    WidgetEvents::of(Edit1)->keyPress = [this](QChar& key) { Edit1KeyPress(key); };
    onClick(BitBtn4, [this] { BitBtn4Click(); });
    onClick(BitBtn1, [this] { BitBtn1Click(); });
    onClick(BitBtn3, [this] { BitBtn3Click(); });
}

void TFormxtbf::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows that do not come from the window system, such as those from exec, reset the
    // field.
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

// This resets the field's text but leaves the radio buttons as they are.
void TFormxtbf::FormShow() { Edit1->setText(DefaultBackupFolder()); }

void TFormxtbf::RadioButton1Click()
{
    Edit1->setText(DefaultBackupFolder());
    Edit1->setEnabled(false);
    BitBtn4->setEnabled(false);
}

void TFormxtbf::RadioButton2Click()
{
    Edit1->setEnabled(true);
    BitBtn4->setEnabled(true);
    focusOn(Edit1);
}

void TFormxtbf::Edit1KeyPress(QChar& key)
{
    // Any other key is cleared to a null QChar, and a beep sounds.
    if (passesFolderKeyFilter(key))
        return;
    key = QChar();
    shell::beep();
}

void TFormxtbf::BitBtn4Click()
{
    // The chooser writes into Edit1 itself on 确定&Y; closing it with the close box leaves Edit1
    // unchanged.
    Tqdljfm qdljfm(this, Edit1);
    qdljfm.exec();
}

void TFormxtbf::BitBtn1Click()
{
    const QString folder = resolveFolder(Edit1->text());
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        QDir().mkdir(folder); // one level; a failure shows in the next step
    // An empty result from resolveFolder is refused here, as is a folder that still does not
    // exist.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        tell(QStringLiteral("路径不存在，不能备份！"), shell::Icon::None);
        return;
    }
    const QString database = environment::programFolder() + kDatabaseFileName;
    const QString target = QDir(folder).filePath(kDatabaseFileName);
    // A target that is the same file as the live database is refused.
    if (sameFile(target, database)) {
        tell(QStringLiteral("备份路径不对，不能备份！"), shell::Icon::None);
        return;
    }

    // The key is read before the connection closes because the damage check needs it to open the
    // copy.
    const QString key = DatabasePassword(GlobalSettings->IniFileName);
    // From here on, both the failure path and the success path reopen the connection through
    // reconnect.
    DemoDM->democnn.close();
    shell::sleep(kPauseMilliseconds);
    // A copy that does not open with the key or is damaged never replaces the last good backup.
    const QString failure = copyOver(database, target, [&key](const QString& copy) { return backupDamage(copy, key); });
    if (!failure.isEmpty()) {
        tell(QStringLiteral("数据备份出错，请确定退出了所有应用程序！\n") + failure, shell::Icon::Information);
        shell::sleep(kPauseMilliseconds);
        reconnect();
        // After a failure the dialog stays open for another try.
        return;
    }
    shell::sleep(kPauseMilliseconds);
    reconnect();
    tell(QStringLiteral("数据备份完毕"), shell::Icon::Information);
    // After a successful backup the dialog closes with accept.
    accept();
}

void TFormxtbf::BitBtn3Click() { reject(); }

void TFormxtbf::reconnect()
{
    DemoDM->OpenConnection(environment::programFolder(), DatabasePassword(GlobalSettings->IniFileName));
}
