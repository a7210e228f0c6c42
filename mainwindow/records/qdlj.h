#pragma once

#include "Drives.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The folder chooser "确定路径" of the backup dialog: a drive box over the mounted volumes, the
// folder list (a double-click opens a folder) and the database files of the folder open in it.
// "确定&Y" writes the open folder into the backup dialog's folder field; the close box writes
// nothing. Choosing a CD-ROM, a drive that cannot be read or a removable drive that refuses writing
// returns to drive "c".
class Tqdljfm : public QDialog
{
    Q_OBJECT

public:
    // The chooser writes its folder into the folder field of the dialog that owns it.
    Tqdljfm(QWidget* owner, QLineEdit* folderField);

    // Handlers of the dialog.
    void DriveComboBox1Change(); // after a drive was chosen and the lists moved to it
    void BitBtn1Click();         // 新建文件夹
    void BitBtn2Click();         // 确定&Y

    // The drive box's choice as the user makes it: the drive checks, then the lists move to the
    // drive's current folder.
    void chooseDrive(int index);
    // Moves the folder list, and with it the file list, to a folder of the drive chosen.
    void openFolder(const QString& folder);
    // The folder open in the folder list.
    QString Directory() const { return m_folder; }

    QComboBox* DriveComboBox1;      // the drive
    QListWidget* DirectoryListBox1; // the folders: the open one, its parents and its subfolders
    QListWidget* FileListBox1;      // the database files of the open folder
    QPushButton* BitBtn1;           // 新建文件夹
    QPushButton* BitBtn2;           // 确定&Y
    QLabel* Label1;                 // the red hint

private:
    // Chooses drive "c" without the drive checks, as the checks fall back to it.
    void chooseDriveC();
    // Selects the drive in the drive box and moves the lists to its current folder.
    void moveToDrive(int index);
    void fillFolderList();
    void fillFileList();

    QLineEdit* m_folderField;
    QList<Drive> m_drives;
    int m_drive = 0;
    QString m_folder;
};
