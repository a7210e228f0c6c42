#include "BackupPage.h"
#include "DataMod.h"
#include "Drives.h"
#include "entryfixture.h"
#include "environment.h"
#include "qdlj.h"
#include "shell.h"
#include "testsupport.h"
#include "xtbf.h"
#include "zxbz.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// The stored forms of a database file, opened with the key: "xh:jkdw" in order.
QString storedForms(const QString& fileName)
{
    Connection connection;
    connection.open(fileName, kDefaultDatabasePassword);
    Query query(connection, QStringLiteral("forms"));
    query.addSql(QStringLiteral("select group_concat(xh || ':' || jkdw, ' ') from (select * from wy_djb order by iid)"));
    query.open();
    return query.field(0, 0).asString();
}

using Prepare = std::function<void(const QString& programFolder)>;

}
Q_DECLARE_METATYPE(Prepare)

// The backup page, the backup dialog and the support dialog, on the main window over a temporary
// program folder.
class TestBackup : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntryFixture> f;
    std::unique_ptr<TFormxtbf> dialog;

    QString program() const { return f->folder.path(); }
    QString database() const { return f->folder.file(kDatabaseFileName); }

    // The backup dialog as it shows: default folder mode.
    void openDialog()
    {
        dialog = std::make_unique<TFormxtbf>(Formmain);
        dialog->show();
    }
    // "备份" on a folder text in the chosen-folder mode; returns what the operator saw.
    QList<shell::Box> backUpTo(const QString& folderText, shell::Script& script)
    {
        dialog->RadioButton2->click();
        dialog->Edit1->setText(folderText);
        dialog->BitBtn1->click();
        return script.boxes();
    }

    static QString describe(const QList<shell::Box>& boxes)
    {
        QStringList lines;
        for (const shell::Box& box : boxes)
            lines << QStringLiteral("%1|%2|%3").arg(box.caption, box.text).arg(int(box.icon));
        return lines.join(QLatin1Char('\n'));
    }
    static QString box(const char* text, shell::Icon icon)
    {
        return QStringLiteral("提示|%1|%2").arg(QString::fromUtf8(text)).arg(int(icon));
    }

    // The backup's error box, its reason on the second line.
    static QString failure(const QString& reason)
    {
        return QStringLiteral("提示|数据备份出错，请确定退出了所有应用程序！\n%1|%2").arg(reason).arg(int(shell::Icon::Information));
    }

    // A form saved through the entry page, as the operator saves one; true when it is stored.
    bool saveWorks()
    {
        const int before = f->count(QStringLiteral("wy_djb"));
        f->page().BitBtn1Click();
        EntryForm& form = f->form();
        form.ComboBox1.setText(QStringLiteral("长沙市财政局"));
        form.Edit25.setText(QStringLiteral("工本费"));
        shell::Script script;
        f->page().BitBtn3->click();
        return script.boxes().isEmpty() && f->count(QStringLiteral("wy_djb")) == before + 1;
    }

    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void init()
    {
        f = std::make_unique<EntryFixture>();
        f->page().StartUp();
        f->addDocument(5, {{"jkdw", "旧单位"}});
        f->addDocument(6, {{"jkdw", "长沙市财政局"}});
        setWorkingFolder(program());
    }
    void cleanup()
    {
        dialog.reset();
        f.reset();
        setWorkingFolder(QString());
    }

    void pageButtonsOpenTheirDialogsModally()
    {
        BackupPage* page = Formmain->backup;
        QCOMPARE(page->parentWidget(), Formmain->TabSheet3);
        QCOMPARE(page->SpeedButton36->text(), QStringLiteral("数据备份"));
        QCOMPARE(page->BitBtn26->text(), QStringLiteral("在线帮助"));

        QString seen;
        whenModal([&](QWidget* shown) {
            auto* backup = qobject_cast<TFormxtbf*>(shown);
            QVERIFY(backup);
            seen = QStringLiteral("%1|%2|%3").arg(backup->windowTitle(), backup->Edit1->text()).arg(backup->parent() == Formmain);
            backup->BitBtn3->click();
        });
        page->SpeedButton36->click();
        QCOMPARE(seen, QStringLiteral("数据备份与恢复|%1backup|1").arg(program()));

        whenModal([&](QWidget* shown) {
            auto* support = qobject_cast<TFormzxbz*>(shown);
            QVERIFY(support);
            seen = QStringLiteral("%1|%2|%3").arg(support->windowTitle(), support->Label1->text()).arg(support->parent() == Formmain);
            support->BitBtn3->click();
        });
        page->BitBtn26->click();
        QCOMPARE(seen, QStringLiteral("在线技术支持|%1|1").arg(kApplicationTitle));
        QVERIFY(Formmain->findChildren<QDialog*>().isEmpty()); // both were freed
    }

    void foldersModes()
    {
        openDialog();
        QVERIFY(dialog->RadioButton1->isChecked());
        QCOMPARE(dialog->Edit1->text(), DefaultBackupFolder());
        QVERIFY(!dialog->Edit1->isEnabled());
        QVERIFY(!dialog->BitBtn4->isEnabled());

        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        dialog->RadioButton2->click();
        QVERIFY(dialog->Edit1->isEnabled());
        QVERIFY(dialog->BitBtn4->isEnabled());
        QCOMPARE(dialog->focusWidget(), dialog->Edit1);
        QCOMPARE(dialog->Edit1->text(), DefaultBackupFolder()); // kept

        dialog->Edit1->setText(QStringLiteral("/elsewhere"));
        dialog->RadioButton1->click();
        QCOMPARE(dialog->Edit1->text(), DefaultBackupFolder());
        QVERIFY(!dialog->Edit1->isEnabled());
        QVERIFY(!dialog->BitBtn4->isEnabled());
    }

    void keyFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text"); // after typing into "ab"
        QTest::addColumn<int>("beeps");
        QTest::newRow("letters and digits") << "zZ09" << "abzZ09" << 0;
        QTest::newRow("separators, blank and dot") << ":\\/. " << "ab" << 5;
        QTest::newRow("other signs") << "-_~" << "ab" << 3;
        QTest::newRow("backspace") << "\b" << "a" << 0;
        QTest::newRow("mixed") << "c:d" << "abcd" << 1;
    }
    void keyFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(int, beeps);
        openDialog();
        dialog->RadioButton2->click();
        dialog->Edit1->setText(QStringLiteral("ab"));
        shell::Script script;
        for (QChar c : typed) {
            if (c == u'\b')
                QTest::keyClick(dialog->Edit1, Qt::Key_Backspace);
            else
                QTest::keyClick(dialog->Edit1, c.toLatin1());
        }
        QCOMPARE(dialog->Edit1->text(), text);
        QCOMPARE(script.beeps(), beeps);
    }

    void backupIsMade_data()
    {
        QTest::addColumn<Prepare>("prepare");
        QTest::addColumn<QString>("folderText"); // empty: the default folder mode; "~" is the program folder
        QTest::addColumn<QString>("backupFolder");
        QTest::newRow("default folder, made") << Prepare() << "" << "backup";
        QTest::newRow("existing copy replaced")
            << Prepare([](const QString& program) {
                   QDir(program).mkdir(QStringLiteral("backup"));
                   writeBytes(program + QStringLiteral("backup/kbtDemo.mdb"), "an old copy");
               })
            << "" << "backup";
        QTest::newRow("relative text, made in the working folder") << Prepare() << "copies" << "copies";
        QTest::newRow("trailing separator") << Prepare() << "~copies/" << "copies";
    }
    void backupIsMade()
    {
        QFETCH(Prepare, prepare);
        QFETCH(QString, folderText);
        QFETCH(QString, backupFolder);
        if (prepare)
            prepare(program());
        openDialog();
        shell::Script script;
        const QList<shell::Box> boxes = folderText.isEmpty()
                                            ? (dialog->BitBtn1->click(), script.boxes())
                                            : backUpTo(folderText.replace(QLatin1Char('~'), program()), script);

        QCOMPARE(describe(boxes), box("数据备份完毕", shell::Icon::Information));
        QCOMPARE(script.waits(), (QList<int>{80, 80}));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(DemoDM->democnn.connected());
        const QString folder = program() + backupFolder;
        QCOMPARE(filesIn(folder), QStringList{kDatabaseFileName}); // no temporary file is left
        QCOMPARE(storedForms(folder + QStringLiteral("/kbtDemo.mdb")), QStringLiteral("5:旧单位 6:长沙市财政局"));
        QVERIFY(saveWorks());
    }

    // The target would be the database file itself, however the folder is written: nothing is
    // closed, copied or deleted.
    void ownFolderIsRefused_data()
    {
        QTest::addColumn<QString>("folderText"); // "~" is the program folder without its separator
        QTest::addColumn<QString>("working");    // the working folder below the program folder
        QTest::newRow("program folder") << "~" << "";
        QTest::newRow("trailing separator") << "~/" << "";
        QTest::newRow("dot") << "." << "";
        QTest::newRow("dot dot") << ".." << "sub";
        QTest::newRow("dot dot inside") << "~/sub/.." << "";
        QTest::newRow("relative through a parent") << "../sub/.." << "sub";
        QTest::newRow("linked folder") << "~/sub/link" << "";
        QTest::newRow("linked database file") << "~/sub/copies" << "";
    }
    void ownFolderIsRefused()
    {
        QFETCH(QString, folderText);
        QFETCH(QString, working);
        const QString programFolder = program().chopped(1);
        QDir(program()).mkdir(QStringLiteral("sub"));
        QFile::link(programFolder, program() + QStringLiteral("sub/link"));
        QDir(program()).mkdir(QStringLiteral("sub/copies"));
        QFile::link(database(), program() + QStringLiteral("sub/copies/kbtDemo.mdb"));
        setWorkingFolder(program() + working);
        const QByteArray before = readBytes(database());
        openDialog();
        shell::Script script;

        const QList<shell::Box> boxes = backUpTo(folderText.replace(QLatin1Char('~'), programFolder), script);
        QCOMPARE(describe(boxes), box("备份路径不对，不能备份！", shell::Icon::None));
        QVERIFY(script.waits().isEmpty()); // the connection was never closed
        QVERIFY(DemoDM->democnn.connected());
        QVERIFY(dialog->isVisible());
        QCOMPARE(readBytes(database()), before);
        QVERIFY(QFileInfo(program() + QStringLiteral("sub/copies/kbtDemo.mdb")).isSymLink());
    }

    void missingFolderIsRefused_data()
    {
        QTest::addColumn<QString>("folderText"); // "~" is the program folder
        QTest::newRow("missing parent") << "~missing/backup";
        QTest::newRow("empty") << "";
        QTest::newRow("a file in place of the folder") << "~kbtDemo.mdb";
    }
    void missingFolderIsRefused()
    {
        QFETCH(QString, folderText);
        const QStringList before = filesIn(program());
        openDialog();
        shell::Script script;
        const QList<shell::Box> boxes = backUpTo(folderText.replace(QLatin1Char('~'), program()), script);
        QCOMPARE(describe(boxes), box("路径不存在，不能备份！", shell::Icon::None));
        QVERIFY(script.waits().isEmpty());
        QVERIFY(DemoDM->democnn.connected());
        QVERIFY(dialog->isVisible());
        QCOMPARE(filesIn(program()), before);
    }

    // A copy that cannot be written: the operator is told, the earlier backup stays as it was and
    // the program works on with the connection open again.
    void failedCopyKeepsThePreviousBackup_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only copy") << "file" << "Permission denied";
        QTest::newRow("read-only folder") << "folder" << "Permission denied";
        QTest::newRow("a folder of the file's name") << "directory" << "Is a directory";
    }
    void failedCopyKeepsThePreviousBackup()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, reason);
        const QString folder = program() + QStringLiteral("backup");
        const QString copy = folder + QStringLiteral("/kbtDemo.mdb");
        QDir().mkdir(folder);
        if (refusal == QLatin1String("directory"))
            QDir().mkdir(copy);
        else
            QVERIFY(writeBytes(copy, "the previous backup"));
        if (refusal == QLatin1String("file"))
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::ReadGroup);
        // Without write bits a folder refuses the copy, for the administrator too.
        if (refusal == QLatin1String("folder"))
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        auto restore = qScopeGuard([&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        openDialog();
        shell::Script script;

        dialog->BitBtn1->click();
        QCOMPARE(describe(script.boxes()), failure(reason));
        QCOMPARE(script.waits(), (QList<int>{80, 80}));
        QVERIFY(dialog->isVisible());
        QVERIFY(DemoDM->democnn.connected());
        QCOMPARE(filesIn(folder), QStringList{kDatabaseFileName});
        if (refusal != QLatin1String("directory"))
            QCOMPARE(readBytes(copy), QByteArray("the previous backup"));
        QVERIFY(saveWorks());
    }

    // A copy over the previous backup, made or cut short by a full disk that has no room for the
    // database's last bytes: what killed copies left beside the backup goes either way; a full disk
    // is told as an error, the dialog stays open and the previous backup stays as it was.
    void copyClearsWhatKilledCopiesLeft_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("made") << false;
        QTest::newRow("full disk") << true;
    }
    void copyClearsWhatKilledCopiesLeft()
    {
        QFETCH(bool, fullDisk);
        const QString folder = program() + QStringLiteral("backup");
        const QString copy = folder + QStringLiteral("/kbtDemo.mdb");
        QDir().mkdir(folder);
        QVERIFY(writeBytes(copy, "the previous backup"));
        const StaleTemporaries stale(copy);
        openDialog();
        shell::Script script;
        {
            std::optional<FileSizeLimit> limit;
            if (fullDisk)
                limit.emplace(rlim_t(QFileInfo(database()).size() - 1));
            dialog->BitBtn1->click();
        }
        QCOMPARE(describe(script.boxes()), fullDisk ? failure(QStringLiteral("File too large"))
                                                    : box("数据备份完毕", shell::Icon::Information));
        QCOMPARE(dialog->isVisible(), fullDisk);
        QCOMPARE(stale.mistakes(), QStringList());
        if (fullDisk)
            QCOMPARE(readBytes(copy), QByteArray("the previous backup"));
        else
            QCOMPARE(storedForms(copy), QStringLiteral("5:旧单位 6:长沙市财政局"));
        QVERIFY(DemoDM->democnn.connected());
        QVERIFY(saveWorks());
    }

    // A live database that is damaged, or that does not open with the key, never replaces the last good
    // backup: the copy is checked before it takes the backup's name. The backup stays byte for byte,
    // no copy is left beside it, and the error says why.
    void damagedDatabaseKeepsTheLastGoodBackup_data()
    {
        QTest::addColumn<Prepare>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("4 KB in the middle zeroed") << Prepare([](const QString& database) {
            QFile file(database);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(file.size() / 2 / 4096 * 4096));
            QCOMPARE(file.write(QByteArray(4096, '\0')), 4096);
        }) << "数据库文件已损坏：Page ";
        QTest::newRow("another key") << Prepare([](const QString& database) {
            Connection connection;
            connection.open(database, kDefaultDatabasePassword);
            connection.execute("pragma rekey = 'another key'");
        }) << "数据库文件已损坏：file is encrypted or is not a database";
    }
    void damagedDatabaseKeepsTheLastGoodBackup()
    {
        QFETCH(Prepare, damage);
        QFETCH(QString, reason);
        const QString folder = program() + QStringLiteral("backup");
        const QString copy = folder + QStringLiteral("/kbtDemo.mdb");
        openDialog();
        shell::Script script;
        dialog->BitBtn1->click();
        QCOMPARE(describe(script.boxes()), box("数据备份完毕", shell::Icon::Information));
        const QByteArray goodBackup = readBytes(copy);
        for (int form = 0; form < 200; ++form) // pages enough that one in the middle holds forms
            f->addDocument(100 + form, {{"jkdw", "长沙市财政局城南分局"}, {"bz", QString(200, QChar(0x6B3E))}});
        DemoDM->democnn.close();
        damage(database());

        openDialog();
        script.clear();
        dialog->BitBtn1->click();
        QVERIFY(!script.boxes().isEmpty()); // the connection, opened again, may refuse the database too
        QVERIFY2(describe(script.boxes().mid(0, 1)).startsWith(failure(reason).section(QLatin1Char('|'), 0, 1)),
                 qPrintable(describe(script.boxes())));
        QVERIFY(dialog->isVisible());
        QCOMPARE(readBytes(copy), goodBackup);
        QCOMPARE(filesIn(folder), QStringList{kDatabaseFileName});
        QCOMPARE(storedForms(copy), QStringLiteral("5:旧单位 6:长沙市财政局"));
    }

    // The copy is checked, and the connection opens again, with the key that the settings name. A key
    // that does not open the database refuses the copy, then the reconnection's error shows in the
    // default error box; no success follows and no backup is made.
    void failedReconnectionShowsTheError()
    {
        QFile ini(f->folder.iniFile());
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("[Database]\r\nPassword=wrong\r\n");
        ini.close();
        openDialog();
        shell::Script script;
        dialog->BitBtn1->click();
        QCOMPARE(script.boxes().size(), 2);
        QCOMPARE(describe(script.boxes().mid(0, 1)), failure(QStringLiteral("数据库文件已损坏：file is encrypted or is not a database")));
        QCOMPARE(script.boxes().last().kind, shell::Box::Error);
        QVERIFY(dialog->isVisible());
        QVERIFY(!DemoDM->democnn.connected());
        QCOMPARE(filesIn(program() + QStringLiteral("backup")), QStringList());
    }

    // The whole road of the operator: the chosen-folder mode, "..." and a folder picked in the
    // chooser, then "备份".
    void backupIntoAFolderPickedInTheChooser()
    {
        const QString picked = program() + QStringLiteral("picked");
        QDir().mkdir(picked);
        openDialog();
        dialog->RadioButton2->click();
        whenModal([&](QWidget* shown) {
            auto* chooser = qobject_cast<Tqdljfm*>(shown);
            QVERIFY(chooser);
            QCOMPARE(chooser->parent(), dialog.get());
            QList<QListWidgetItem*> items = chooser->DirectoryListBox1->findItems(QStringLiteral("picked"), Qt::MatchEndsWith);
            QCOMPARE(items.size(), 1);
            emit chooser->DirectoryListBox1->itemDoubleClicked(items.first());
            chooser->BitBtn2->click();
        });
        dialog->BitBtn4->click();
        QCOMPARE(dialog->Edit1->text(), picked);
        QVERIFY(dialog->findChildren<Tqdljfm*>().isEmpty());

        shell::Script script;
        dialog->BitBtn1->click();
        QCOMPARE(describe(script.boxes()), box("数据备份完毕", shell::Icon::Information));
        QCOMPARE(storedForms(picked + QStringLiteral("/kbtDemo.mdb")), QStringLiteral("5:旧单位 6:长沙市财政局"));
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
