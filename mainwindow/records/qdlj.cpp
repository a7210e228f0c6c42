/*
 * Implements a folder chooser with three lists: a drive box over m_drives, the folder list and the
 * .mdb files of the open folder. Every move goes through openFolder. It stores the folder as
 * m_folder, as the process working folder and as the last folder of the current drive, then
 * refills both lists. moveToDrive selects a drive and opens the folder that currentFolderOf gives
 * for it. A drive chosen from the box must pass the checks in chooseDrive and, if it is removable,
 * the write test in DriveComboBox1Change; a failure falls back to drive 0. BitBtn2Click puts the
 * folder into the owner's field and accepts.
 */
#include "qdlj.h"

#include "guard.h"
#include "permissions.h"
#include "shell.h"
#include "widgets.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

namespace {

// The caption of the drive warnings.
const QString kDriveCaption = QStringLiteral("Tesmar软件提示");

// The folder last open on each drive in this run, by the drive's mount point.
QHash<QString, QString>& lastFolders()
{
    // This function-local static is shared by every chooser opened in the process and survives
    // between openings. Entries are added or replaced only in openFolder.
    static QHash<QString, QString> folders;
    return folders;
}

void warn(const QString& text)
{
    shell::messageBox(text, kDriveCaption, shell::Buttons::Ok, shell::Icon::Stop);
}

bool readable(const QString& folder)
{
    // A folder counts only if it is a directory that can be both listed and entered. An empty or
    // missing path fails.
    const QFileInfo info(folder);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

// The folder a drive opens on: the working folder when it lies on the drive, else the folder last
// open there, else the home folder for drive "c" and the drive's root for the others.
QString currentFolderOf(const QList<Drive>& drives, int drive)
{
    // For example, if the working folder lies on drive 1, that folder wins. Otherwise drive 1
    // opens on its last folder from this run if that is still readable, and else on its root. Only
    // drive 0 may open on the home folder, and only when home lies on it.
    const QString working = QDir::cleanPath(workingFolder());
    if (readable(working) && driveOf(drives, working) == drive)
        return working;
    const QString root = drives[drive].volume.root;
    const QString last = lastFolders().value(root);
    if (readable(last))
        return last;
    const QString home = QDir::homePath();
    return drive == 0 && driveOf(drives, home) == 0 ? home : root;
}

}

Tqdljfm::Tqdljfm(QWidget* owner, QLineEdit* folderField) : QDialog(owner), m_folderField(folderField)
{
    setUpDialog(this, {QStringLiteral("qdljfm"), QStringLiteral("确定路径"), QSize(410, 348), 12, true});

    DriveComboBox1 = named(new QComboBox(this), QStringLiteral("DriveComboBox1"));
    wheelOnlyWithFocus(DriveComboBox1);
    DirectoryListBox1 = named(new QListWidget(this), QStringLiteral("DirectoryListBox1"));
    FileListBox1 = named(new QListWidget(this), QStringLiteral("FileListBox1"));
    // Several files can be selected, but BitBtn2Click writes only the folder.
    FileListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    BitBtn1 = named(new QPushButton(style()->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("新建文件夹"), this),
                    QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn2 = named(new QPushButton(style()->standardIcon(QStyle::SP_DialogYesButton), QStringLiteral("确定&Y"), this),
                    QStringLiteral("BitBtn2"));
    // BitBtn1 never takes Enter. BitBtn2 is the default button, so Enter confirms the open folder.
    BitBtn2->setDefault(true);
    Label1 = named(new QLabel(QStringLiteral("提示：双击左边的目录选择备份的目录！"), this), QStringLiteral("Label1"));
    QFont hint = songFont(14);
    hint.setBold(true);
    Label1->setFont(hint);
    Label1->setStyleSheet(QStringLiteral("color: red;"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    // The folder list spans rows 0 to 3 of column 0, and the hint spans both columns below them.
    grid->addWidget(DirectoryListBox1, 0, 0, 4, 1);
    grid->addWidget(DriveComboBox1, 0, 1);
    grid->addWidget(FileListBox1, 1, 1);
    grid->addWidget(BitBtn1, 2, 1);
    grid->addWidget(BitBtn2, 3, 1);
    grid->addWidget(Label1, 4, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    growToContents(this);

    // Drives are read once, at construction, so a volume mounted later does not appear until a new
    // chooser is made.
    m_drives = driveLetters(mountedVolumes(), QDir::homePath());
    for (const Drive& drive : m_drives)
        DriveComboBox1->addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), drive.text());
    if (!m_drives.isEmpty()) {
        const QString working = QDir::cleanPath(workingFolder());
        // qMax turns any negative result of driveOf into drive 0. With no drives at all, nothing
        // is opened and m_folder stays empty.
        moveToDrive(readable(working) ? qMax(0, driveOf(m_drives, working)) : 0);
    }

    // activated fires only for user choices, not for setCurrentIndex in moveToDrive, so moves made
    // by code skip the drive checks.
    connect(DriveComboBox1, &QComboBox::activated, this, [this](int index) { guarded([this, index] { chooseDrive(index); }); });
    connect(DirectoryListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // Each folder item carries its full path in Qt::UserRole, so a double-click opens that
        // path regardless of the indented text.
        guarded([this, item] { openFolder(item->data(Qt::UserRole).toString()); });
    });
    onClick(BitBtn1, [this] { BitBtn1Click(); });
    onClick(BitBtn2, [this] { BitBtn2Click(); });
}

void Tqdljfm::chooseDrive(int index)
{
    if (index < 0 || index >= m_drives.size())
        return;
    const Drive& drive = m_drives[index];
    // A CD-ROM is refused whatever it holds, and a drive whose root cannot be read is refused as
    // empty. Either case returns to drive 0.
    if (drive.volume.type == DriveType::CdRom) {
        chooseDriveC();
        warn(QStringLiteral("光盘是只读的存储器，不能保存!"));
        return;
    }
    if (!readable(drive.volume.root)) {
        warn(QStringLiteral("驱动器内没有磁盘!"));
        chooseDriveC();
        return;
    }
    moveToDrive(index);
    // The write test runs after moveToDrive because it tests m_folder, the folder just opened on
    // the new drive.
    DriveComboBox1Change();
}

void Tqdljfm::chooseDriveC()
{
    if (!m_drives.isEmpty())
        moveToDrive(0);
}

void Tqdljfm::moveToDrive(int index)
{
    // m_drive is set before openFolder so that the folder is recorded under the new drive's root.
    m_drive = index;
    DriveComboBox1->setCurrentIndex(index);
    openFolder(currentFolderOf(m_drives, index));
}

void Tqdljfm::DriveComboBox1Change()
{
    // Only removable drives are tested; all others pass.
    if (m_drives.isEmpty() || m_drives[m_drive].volume.type != DriveType::Removable)
        return;
    // The write test: a folder "data" made and removed again. One that exists already passes.
    QDir folder(m_folder);
    if (QFileInfo::exists(folder.filePath(QStringLiteral("data"))))
        return;
    // hasWriteBits is checked first, so mkdir is not tried when the permission bits already forbid
    // writing. A folder that is created but cannot be removed also fails.
    if (!hasWriteBits(m_folder) || !folder.mkdir(QStringLiteral("data")) || !folder.rmdir(QStringLiteral("data"))) {
        chooseDriveC();
        warn(QStringLiteral("软盘不可写，请检查软盘是否写保护!"));
    }
}

void Tqdljfm::openFolder(const QString& folder)
{
    // cleanPath gives the path a single spelling, both for the prefix test against the root in
    // fillFolderList and for the stored last folder.
    m_folder = QDir::cleanPath(folder);
    // Setting the working folder here makes currentFolderOf prefer this folder the next time the
    // drive is opened.
    setWorkingFolder(m_folder);
    if (!m_drives.isEmpty())
        lastFolders().insert(m_drives[m_drive].volume.root, m_folder);
    fillFolderList();
    fillFileList();
}

void Tqdljfm::fillFolderList()
{
    DirectoryListBox1->clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const auto add = [this](const QIcon& icon, const QString& text, const QString& path, int level) {
        // Each level indents by two spaces.
        auto* item = new QListWidgetItem(icon, QString(level * 2, QLatin1Char(' ')) + text, DirectoryListBox1);
        item->setData(Qt::UserRole, path);
    };
    // The drive's root, then each folder down to the open one, then the open one's subfolders.
    const QString root = m_drives.isEmpty() ? QStringLiteral("/") : m_drives[m_drive].volume.root;
    add(open, root, root, 0);
    // With root R and m_folder R/a/b, below is /a/b, giving the items R at level 0, a at 1 and b
    // at 2; row 2 becomes current and b's subfolders go at level 3. A folder outside the root
    // shows the root as current and its own subfolders at level 1.
    const QString below = m_folder.startsWith(root) ? m_folder.mid(root.size()) : QString();
    QString path = root;
    int level = 0;
    for (const QString& name : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path = QDir(path).filePath(name);
        add(open, name, path, ++level);
    }
    DirectoryListBox1->setCurrentRow(level);
    const QDir shown(m_folder);
    for (const QString& name : shown.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        add(closed, name, shown.filePath(name), level + 1);
}

void Tqdljfm::fillFileList()
{
    FileListBox1->clear();
    // Only *.mdb files are listed, sorted by name without regard to case.
    FileListBox1->addItems(QDir(m_folder).entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void Tqdljfm::BitBtn1Click()
{
    const QString name = shell::inputBox(QStringLiteral("新建文件夹"), QStringLiteral("新文件夹名称："), QString());
    // An empty name does nothing.
    if (name.isEmpty())
        return;
    QDir(m_folder).mkdir(name); // one level; a failure shows nothing
    // Only the folder list is refilled. m_folder stays the same, so the new folder appears among
    // the subfolders.
    fillFolderList();
}

void Tqdljfm::BitBtn2Click()
{
    QString folder = m_folder;
    const QString wrongFolder = m_drives.isEmpty() ? QString() : QDir(m_drives[0].volume.root).filePath(QStringLiteral("tavil/dat"));
    if (folder == wrongFolder) {
        shell::messageBox(QStringLiteral("不是系统备份路径，错误的路径!"), QStringLiteral("提示"), shell::Buttons::Ok,
                          shell::Icon::Information);
        folder += QLatin1Char('a');
    }
    m_folderField->setText(folder);
    accept();
}
