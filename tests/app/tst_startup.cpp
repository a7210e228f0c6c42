#include "DataMod.h"
#include "EntryPage.h"
#include "Global.h"
#include "Program.h"
#include "dl.h"
#include "formmain.h"
#include "programfolder.h"
#include "rtl.h"
#include "shell.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

// The whole program from start to end: the order of its objects, the login, the main window,
// and the settings written at the end.
class TestStartup : public QObject
{
    Q_OBJECT

    // Runs the program; whenever the main window shows, looks at it and closes it.
    // Returns whether it was shown.
    static bool runProgram(const std::function<void()>& lookAtMainWindow = {})
    {
        bool shown = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (Formmain && Formmain->isVisible() && !shown) {
                shown = true;
                if (lookAtMainWindow)
                    lookAtMainWindow();
                Formmain->close();
            }
        });
        watch.start(20);
        const int exitCode = RunProgram();
        [&] { QCOMPARE(exitCode, 0); }();
        return shown;
    }

private slots:
    void loginOpensTheMaximizedMainWindowAndTheEndWritesSettings()
    {
        ProgramFolder folder(true, false);
        rtl::SetDateFormats(QStringLiteral("d/M/yy"), QStringLiteral("h:mm AP")); // the system's own
        shell::Script script;
        bool checkedAtLogin = false;
        whenModal([&](QWidget* dialog) {
            // Settings read, formats switched and every long-lived object made before the login.
            QCOMPARE(dialog, static_cast<QWidget*>(Formdl));
            QVERIFY(GlobalSettings && DemoDM && Formmain);
            QVERIFY(!Formmain->isVisible());
            QCOMPARE(rtl::ShortDateFormat(), QStringLiteral("yyyy-MM-dd"));
            QCOMPARE(rtl::TimeFormat(), QStringLiteral("H:mm:ss"));
            QVERIFY(DemoDM->democnn.connected());
            QCOMPARE(Formdl->windowTitle(), QStringLiteral("用户登陆"));
            QCOMPARE(Formdl->ComboBox1->currentText(), QStringLiteral("005"));
            checkedAtLogin = true;
            Formdl->Edit1->setText(QStringLiteral("1"));
            Formdl->BitBtn1->click();
        });
        const bool shown = runProgram([] {
            QCOMPARE(Formmain->windowTitle(), QStringLiteral("Quorvi非税收入一般缴款书打印软件"));
            QCOMPARE(shell::applicationTitle(), Formmain->windowTitle());
            // Window titles stay exactly the windows' own captions: no display name to append.
            QVERIFY(QGuiApplication::applicationDisplayName() != shell::applicationTitle());
            // The toolkit speaks Chinese: the OK of a message box, the Undo of a context menu.
            QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
            QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("撤消(&U)"));
            // "宋体" is the Song-style face on this desktop.
            QCOMPARE(QFontInfo(Formmain->font()).family(), QStringLiteral("Noto Serif CJK SC"));
            QVERIFY(Formmain->isMaximized());
            QCOMPARE(Formmain->pg1->count(), 4);
            const QStringList captions{"票据单据录入", "票据单据查询", "基础数据管理", "数据备份"};
            for (int i = 0; i < 4; ++i)
                QCOMPARE(Formmain->pg1->tabText(i), captions[i]);
            QCOMPARE(Formmain->pg1->currentWidget(), Formmain->TabSheet1);
            QCOMPARE(Formmain->entry->form.Edit13.text(), QStringLiteral("1"));
        });
        QVERIFY(checkedAtLogin);
        QVERIFY(shown);
        QVERIFY(script.boxes().isEmpty());
        QFile ini(folder.iniFile());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray written = ini.readAll();
        QVERIFY(written.startsWith("[Judge]\nstr_zg=\n"));
        QVERIFY(written.contains("ss_czy=005\n"));
        QVERIFY(!written.contains("Password")); // the database key is never written
    }

    void failingStartUpActionStillOpensTheWindow()
    {
        ProgramFolder folder(true, false);
        {
            Connection db;
            db.open(folder.file(kDatabaseFileName), kDefaultDatabasePassword);
            db.execute("drop table wy_jkdwb");
            db.execute("insert into x_spmcb(bh,mc,dw) values('a','','kg')");
        }
        shell::Script script;
        whenModal([](QWidget*) {
            Formdl->Edit1->setText(QStringLiteral("1"));
            Formdl->BitBtn1->click();
        });
        const bool shown = runProgram([] {
            QCOMPARE(Formmain->entry->form.Edit13.text(), QStringLiteral("1")); // the new document ran
            QCOMPARE(Formmain->entry->form.Edit1.text(), QStringLiteral("2026-03-05"));
            QVERIFY(Formmain->entry->form.ComboBox6.items().isEmpty()); // the unit lists did not
        });
        QVERIFY(shown);
        QCOMPARE(script.boxes().size(), 1);
        QCOMPARE(script.boxes().first().kind, shell::Box::Error);
        QVERIFY(script.texts().first().contains(QLatin1String("wy_jkdwb")));
    }

    void quittingAtLoginEndsWithoutTheMainWindow()
    {
        ProgramFolder folder(true, false);
        shell::Script script;
        whenModal([](QWidget*) { Formdl->BitBtn2->click(); });
        QVERIFY(!runProgram());
        QVERIFY(QFile::exists(folder.iniFile()));
    }

    // A file-size limit of the process, with its signal as the program leaves it, makes the
    // settings write at the end fail like a full disk: an error box, the old settings file kept
    // whole, and the program ends as it should instead of being killed by the limit.
    void fileSizeLimitIsAWriteErrorNotTheEnd()
    {
        ProgramFolder folder(true, false);
        const QByteArray before("[Judge]\nss_czy=005\nbdyzjdy=1\n");
        QVERIFY(writeBytes(folder.iniFile(), before));
        shell::Script script;
        whenModal([](QWidget*) { Formdl->BitBtn2->click(); });
        {
            FileSizeLimit fullDisk(16, FileSizeLimit::KeepSignal);
            QVERIFY(!runProgram());
        }
        QVERIFY(!script.boxes().isEmpty()); // each write of the settings says so
        for (const auto& box : script.boxes()) {
            QCOMPARE(box.kind, shell::Box::Error);
            QCOMPARE(box.text, QStringLiteral("Unable to write to %1\nFile too large").arg(folder.iniFile()));
        }
        QCOMPARE(readBytes(folder.iniFile()), before);
    }

    // Another program holds the settings file at the start: after the wait the program says that the
    // file is in use and ends, before the login and without writing settings over the file.
    void heldSettingsFileEndsTheStart()
    {
        ProgramFolder folder(true, false);
        const QByteArray before("[Judge]\nss_czy=007\n");
        QVERIFY(writeBytes(folder.iniFile(), before));
        const HeldLock lock(folder.iniFile());
        QVERIFY(lock.held());
        shell::Script script;
        bool dialogShown = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() == Formdl && Formdl) {
                dialogShown = true;
                Formdl->BitBtn2->click();
            }
        });
        watch.start(20);
        QCOMPARE(RunProgram(), 1);
        QVERIFY(!dialogShown);
        QVERIFY(!GlobalSettings);
        QCOMPARE(script.boxes().size(), 1);
        QCOMPARE(script.boxes().first().kind, shell::Box::Error);
        QCOMPARE(script.boxes().first().text, inUseMessage(folder.iniFile()));
        QCOMPARE(readBytes(folder.iniFile()), before);
    }

    // A database file that is missing, empty or holds other bytes: the login says "data error",
    // the start-up action says it again, and the program ends with its settings written. The file
    // is left as it was.
    void unreadableDatabaseEndsWithDataError_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing") << false << QByteArray();
        QTest::newRow("empty file") << true << QByteArray();
        QTest::newRow("text file") << true << QByteArray("Standard Jet DB\n");
    }
    void unreadableDatabaseEndsWithDataError()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, bytes);
        ProgramFolder folder(false, false);
        const QString database = folder.file(kDatabaseFileName);
        if (present)
            QVERIFY(writeBytes(database, bytes));
        shell::Script script;
        QVERIFY(!runProgram());
        QCOMPARE(script.texts(), QStringList({QStringLiteral("data error"), QStringLiteral("data error")}));
        QVERIFY(QFile::exists(folder.iniFile())); // settings still written on the way out
        QCOMPARE(QFile::exists(database), present);
        QCOMPARE(readBytes(database), bytes);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
