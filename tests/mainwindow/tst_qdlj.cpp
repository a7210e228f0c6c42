/*
 * Tests the folder chooser Tqdljfm over a temporary tree of fake volumes, plus the free functions
 * driveLetters and driveTypeOfDevice. Each slot gets a fresh tree and backup form from init, opens
 * the chooser over the backup form's Edit1, and drives it through combo activations, list
 * double-clicks and button clicks. It then checks Directory(), the two lists, the working folder
 * and the boxes captured by a shell::Script. cleanup drops the chooser before the form it was
 * given, then clears the mounted volumes and working folder so no slot sees another's.
 */
#include "Drives.h"
#include "qdlj.h"
#include "shell.h"
#include "testsupport.h"
#include "xtbf.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

// Lets QTest carry DriveType as a data column and QFETCH it in driveTypeOfDevice.
Q_DECLARE_METATYPE(DriveType)

namespace {

// Row texts in row order, so a whole list compares in one QCOMPARE; an empty widget gives an empty
// list.
QStringList texts(const QListWidget* list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->text();
    return result;
}

}

// The folder chooser over volumes that the test puts in place: c (fixed), d (removable), e (a
// CD-ROM) and f (gone), each a folder of a temporary folder; and the drive letters and drive
// types of the system's volumes.
class TestFolderChooser : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> volumes;
    // Tests read its Edit1 to see what OK wrote back; "before" means nothing was written.
    std::unique_ptr<TFormxtbf> backup;
    std::unique_ptr<Tqdljfm> chooser;

    // Turns a relative path such as "c/work" into its place inside the temporary folder, where
    // each one-letter folder is a volume.
    QString volume(const QString& path) const { return volumes->filePath(path); }

    void openChooser()
    {
        chooser = std::make_unique<Tqdljfm>(backup.get(), backup->Edit1);
        chooser->show();
    }
    // Flattens each box to "caption|text|icon", one per line, so no box at all gives an empty
    // string and driveChecks can compare with QString().
    QString boxes(const shell::Script& script) const
    {
        QStringList lines;
        for (const shell::Box& box : script.boxes())
            lines << QStringLiteral("%1|%2|%3").arg(box.caption, box.text).arg(int(box.icon));
        return lines.join(QLatin1Char('\n'));
    }

private slots:
    void init()
    {
        volumes = std::make_unique<QTemporaryDir>();
        // tavil/dat exists on both c and d so okWritesTheFolderBack can tell drive c from another
        // drive.
        for (const char* folder : {"c/work/inner", "c/work/other", "c/tavil/dat", "d/tavil/dat", "e"})
            QDir().mkpath(volume(QLatin1String(folder)));
        // Two .mdb names differing in case and a .txt: the file list must show both .mdb files and
        // hide the .txt.
        for (const char* file : {"c/work/a.mdb", "c/work/B.MDB", "c/work/notes.txt"})
            writeBytes(volume(QLatin1String(file)), "x");
        // A folder named like a database file, which must be listed among the folders, not the
        // files.
        QDir().mkdir(volume(QStringLiteral("c/work/folder.mdb")));
        // Given out of order, yet the combo lists c, d, e, f at indexes 0 to 3, which driveChecks
        // relies on; f's folder is never made, giving the not-ready drive.
        setMountedVolumes({{volume("d"), "STICK", DriveType::Removable},
                           {volume("c"), QString(), DriveType::Fixed},
                           {volume("f"), QString(), DriveType::Fixed},
                           {volume("e"), "DISC", DriveType::CdRom}});
        setWorkingFolder(volume(QStringLiteral("c/work")));
        backup = std::make_unique<TFormxtbf>(nullptr);
        backup->Edit1->setText(QStringLiteral("before"));
    }
    void cleanup()
    {
        // First, because the chooser was given pointers to backup and its Edit1.
        chooser.reset();
        backup.reset();
        setMountedVolumes({});
        setWorkingFolder(QString());
        // Last, since the volume and working-folder settings named paths inside it.
        volumes.reset();
    }

    void opensOnTheWorkingFolder()
    {
        openChooser();
        QCOMPARE(chooser->windowTitle(), QStringLiteral("确定路径"));
        // c has no label, so its text lacks the bracket part that d's "[STICK]" shows.
        QCOMPARE(chooser->DriveComboBox1->currentText(), QStringLiteral("c: %1").arg(volume("c")));
        QCOMPARE(chooser->DriveComboBox1->itemText(1), QStringLiteral("d: [STICK] %1").arg(volume("d")));
        QCOMPARE(chooser->Directory(), volume("c/work"));
        // The drive root, then each level of the open path indented two more spaces, then the open
        // folder's subfolders sorted by name one level deeper.
        QCOMPARE(texts(chooser->DirectoryListBox1),
                 (QStringList{volume("c"), "  work", "    folder.mdb", "    inner", "    other"}));
        QCOMPARE(chooser->DirectoryListBox1->currentRow(), 1);
        QCOMPARE(texts(chooser->FileListBox1), (QStringList{"a.mdb", "B.MDB"}));
    }

    void doubleClickOpensAFolder()
    {
        openChooser();
        QListWidget* list = chooser->DirectoryListBox1;
        // Row 3 is "    inner" in the list checked in opensOnTheWorkingFolder.
        emit list->itemDoubleClicked(list->item(3)); // inner
        QCOMPARE(chooser->Directory(), volume("c/work/inner"));
        QCOMPARE(workingFolder(), volume("c/work/inner"));
        QVERIFY(texts(chooser->FileListBox1).isEmpty());
        // Row 0 is the drive root; opening it lists c's top folders, tavil before work.
        emit list->itemDoubleClicked(list->item(0)); // the drive's root
        QCOMPARE(chooser->Directory(), volume("c"));
        QCOMPARE(texts(list), (QStringList{volume("c"), "  tavil", "  work"}));
    }

    // drive is the combo index activated (1 d, 2 e, 3 f); prepare alters d before opening; folder
    // is the one open afterwards.
    void driveChecks_data()
    {
        QTest::addColumn<int>("drive");
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<QString>("folder");  // open afterwards
        QTest::newRow("removable, writable") << 1 << "" << "" << "d";
        QTest::newRow("removable, \"data\" there already") << 1 << "data" << "" << "d";
        QTest::newRow("removable, write-protected") << 1 << "read-only" << "软盘不可写，请检查软盘是否写保护!" << "c/work";
        QTest::newRow("CD-ROM") << 2 << "" << "光盘是只读的存储器，不能保存!" << "c/work";
        QTest::newRow("not ready") << 3 << "" << "驱动器内没有磁盘!" << "c/work";
    }
    void driveChecks()
    {
        QFETCH(int, drive);
        QFETCH(QString, prepare);
        QFETCH(QString, message);
        QFETCH(QString, folder);
        const QString stick = volume("d");
        // The last check shows d/data exists afterwards only when made here: activating d neither
        // leaves one behind nor removes one.
        if (prepare == QLatin1String("data"))
            QDir().mkdir(stick + QStringLiteral("/data"));
        if (prepare == QLatin1String("read-only"))
            QFile::setPermissions(stick, QFile::ReadOwner | QFile::ExeOwner);
        // Restores write permission even when a QCOMPARE returns early, so the temporary folder
        // can be removed.
        auto restore = qScopeGuard([&] { QFile::setPermissions(stick, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        openChooser();
        shell::Script script;

        emit chooser->DriveComboBox1->activated(drive);
        QCOMPARE(boxes(script), message.isEmpty() ? QString() : QStringLiteral("Tesmar软件提示|%1|%2").arg(message).arg(int(shell::Icon::Stop)));
        QCOMPARE(chooser->Directory(), volume(folder));
        // A refused drive puts the combo back on c at index 0; an accepted one stays on the index
        // activated.
        QCOMPARE(chooser->DriveComboBox1->currentIndex(), folder.front() == u'c' ? 0 : drive);
        QCOMPARE(QFileInfo::exists(stick + QStringLiteral("/data")), prepare == QLatin1String("data"));
    }

    // Drive c itself a write-protected stick (the system started from one): a refused drive returns
    // to c once, with its one message, and c is not tested again.
    void refusedDriveReturnsToAWriteProtectedDriveC()
    {
        // c itself removable, with the CD-ROM at index 1 the only other drive.
        setMountedVolumes({{volume("c"), "LIVE", DriveType::Removable}, {volume("e"), "DISC", DriveType::CdRom}});
        const QString work = volume("c/work");
        // c/work is write-protected, so testing c again after the refusal would add a second
        // message.
        QFile::setPermissions(work, QFile::ReadOwner | QFile::ExeOwner);
        auto restore = qScopeGuard([&] { QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        openChooser();
        shell::Script script;

        emit chooser->DriveComboBox1->activated(1);
        QCOMPARE(script.texts(), QStringList{QStringLiteral("光盘是只读的存储器，不能保存!")});
        QCOMPARE(chooser->Directory(), work);
        QCOMPARE(chooser->DriveComboBox1->currentIndex(), 0);
    }

    // Each drive opens on the folder last open there.
    void drivesKeepTheirFolders()
    {
        openChooser();
        emit chooser->DriveComboBox1->activated(1);
        // openFolder moves d's open folder to d/tavil without using the combo.
        chooser->openFolder(volume("d/tavil"));
        emit chooser->DriveComboBox1->activated(0);
        QCOMPARE(chooser->Directory(), volume("c/work"));
        emit chooser->DriveComboBox1->activated(1);
        QCOMPARE(chooser->Directory(), volume("d/tavil"));
        QCOMPARE(texts(chooser->DirectoryListBox1), (QStringList{volume("d"), "  tavil", "    dat"}));
    }

    void newFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("folders"); // of the open folder afterwards
        // An empty name and one under a missing parent both leave the folders unchanged; the input
        // box is still shown once.
        QTest::newRow("empty name") << "" << QStringList{"folder.mdb", "inner", "other"};
        QTest::newRow("plain name") << "新建" << QStringList{"folder.mdb", "inner", "other", "新建"};
        QTest::newRow("missing parent") << "no/such" << QStringList{"folder.mdb", "inner", "other"};
    }
    void newFolder()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, folders);
        openChooser();
        shell::Script script;
        script.answerInput(name);
        chooser->BitBtn1->click();
        QCOMPARE(script.boxes().size(), 1);
        QCOMPARE(script.boxes().first().kind, shell::Box::Input);
        QCOMPARE(script.boxes().first().caption, QStringLiteral("新建文件夹"));
        QCOMPARE(script.boxes().first().text, QStringLiteral("新文件夹名称："));
        // The disk and the chooser's folder rows, after the root and "work" rows and with
        // indentation removed, must agree.
        QCOMPARE(QDir(volume("c/work")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), folders);
        QCOMPARE(texts(chooser->DirectoryListBox1).mid(2).replaceInStrings(QStringLiteral("    "), QString()), folders);
    }

    void okWritesTheFolderBack_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("told");
        QTest::newRow("a folder") << "c/work/inner" << "c/work/inner" << false;
        QTest::newRow("a drive's root") << "c" << "c" << false;
        // Only on drive c is an open tavil/dat written back as tavil/data, with an information
        // box; on d it stays dat.
        QTest::newRow("tavil dat on drive c") << "c/tavil/dat" << "c/tavil/data" << true;
        QTest::newRow("tavil dat elsewhere") << "d/tavil/dat" << "d/tavil/dat" << false;
    }
    void okWritesTheFolderBack()
    {
        QFETCH(QString, open);
        QFETCH(QString, written);
        QFETCH(bool, told);
        openChooser();
        // d must be selected before a d path is opened.
        if (open.startsWith(u'd'))
            emit chooser->DriveComboBox1->activated(1);
        chooser->openFolder(volume(open));
        shell::Script script;
        chooser->BitBtn2->click();
        QCOMPARE(backup->Edit1->text(), volume(written));
        QCOMPARE(boxes(script), told ? QStringLiteral("提示|不是系统备份路径，错误的路径!|%1").arg(int(shell::Icon::Information)) : QString());
        // OK accepts the dialog even when it corrects the path.
        QCOMPARE(chooser->result(), int(QDialog::Accepted));
    }

    void closeBoxWritesNothing()
    {
        openChooser();
        chooser->openFolder(volume("c/work/inner"));
        // Closing rejects the dialog and writes nothing, so Edit1 keeps "before".
        chooser->close();
        QCOMPARE(backup->Edit1->text(), QStringLiteral("before"));
        QCOMPARE(chooser->result(), int(QDialog::Rejected));
    }

    void driveLetters_data()
    {
        QTest::addColumn<QStringList>("roots");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QStringList>("drives");
        // The root holding home gets c; the rest follow in root order, "/boot" before
        // "/media/usb".
        QTest::newRow("home on the root volume") << QStringList{"/media/usb", "/", "/boot"} << "/home/op"
                                                 << QStringList{"c:/", "d:/boot", "e:/media/usb"};
        // Both "/" and "/home" hold /home/op; the deeper root gets c, the others keep root order.
        QTest::newRow("home on its own volume") << QStringList{"/", "/home", "/homework"} << "/home/op"
                                                << QStringList{"c:/home", "d:/", "e:/homework"};
        // With no root holding home, letters go from c in root order.
        QTest::newRow("home on none") << QStringList{"/b", "/a"} << "/home/op" << QStringList{"c:/a", "d:/b"};
        QStringList many;
        // /v00 to /v29, zero-padded so text order matches number order.
        for (int i = 0; i < 30; ++i)
            many << QStringLiteral("/v%1").arg(i, 2, 10, QLatin1Char('0'));
        QTest::newRow("more volumes than letters") << many << "/v00" << QStringList{"c:/v00", "d:/v01"};
    }
    void driveLetters()
    {
        QFETCH(QStringList, roots);
        QFETCH(QString, home);
        QFETCH(QStringList, drives);
        QList<Volume> volumes;
        for (const QString& root : roots)
            volumes.append({root, QString(), DriveType::Fixed});
        QStringList got;
        for (const Drive& drive : ::driveLetters(volumes, home))
            got << drive.letter + QStringLiteral(":") + drive.volume.root;
        // Letters c to z give 24 drives, so /v24 onward get none; only the first two then meet the
        // row's expectation.
        if (roots.size() == 30) {
            QCOMPARE(got.size(), 24);
            QCOMPARE(got.last(), QStringLiteral("z:/v23"));
            got = got.mid(0, 2);
        }
        QCOMPARE(got, drives);
    }

    // The kernel's view of block devices laid out in a temporary folder as sysfs has it: each name
    // in class/block a link into the devices, a partition a folder inside its disk.
    void driveTypeOfDevice_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<DriveType>("type");
        QTest::newRow("CD-ROM") << "/dev/sr0" << DriveType::CdRom;
        QTest::newRow("removable disk") << "/dev/sdb" << DriveType::Removable;
        QTest::newRow("partition of a removable disk") << "/dev/sdb1" << DriveType::Removable;
        QTest::newRow("fixed disk's partition") << "/dev/sda2" << DriveType::Fixed;
        QTest::newRow("unknown device") << "/dev/mapper/root" << DriveType::Fixed;
    }
    void driveTypeOfDevice()
    {
        QFETCH(QString, device);
        QFETCH(DriveType, type);
        // A sysfs-like tree: disks sda and sdb with removable flags, partitions sda2 and sdb1 as
        // subfolders with a partition file, and class/block links by bare name.
        const QString sys = volume("sys");
        for (const char* disk : {"sda", "sdb"}) {
            const QString folder = sys + QStringLiteral("/devices/") + QLatin1String(disk);
            QDir().mkpath(folder);
            // Only sdb is flagged removable.
            writeBytes(folder + QStringLiteral("/removable"), disk == QByteArray("sdb") ? "1\n" : "0\n");
        }
        QDir().mkpath(sys + QStringLiteral("/class/block"));
        for (const char* partition : {"sda/sda2", "sdb/sdb1"}) {
            const QString folder = sys + QStringLiteral("/devices/") + QLatin1String(partition);
            QDir().mkpath(folder);
            // The rows expect a partition to take its disk's flag: sdb1 removable, sda2 fixed.
            writeBytes(folder + QStringLiteral("/partition"), "1\n");
        }
        // Named by the last path part, so class/block/sdb1 points into devices/sdb/sdb1.
        for (const char* name : {"sda", "sdb", "sda/sda2", "sdb/sdb1"})
            QFile::link(sys + QStringLiteral("/devices/") + QLatin1String(name),
                        sys + QStringLiteral("/class/block/") + QFileInfo(QLatin1String(name)).fileName());
        // /dev/sr0 has no entry in this tree yet comes out CD-ROM; /dev/mapper/root, absent too,
        // comes out Fixed.
        QCOMPARE(::driveTypeOfDevice(device, sys + QStringLiteral("/class/block")), type);
    }
};

QTEST_MAIN(TestFolderChooser)
#include "tst_qdlj.moc"
