#include "Global.h"
#include "environment.h"
#include "errors.h"
#include "gbk.h"
#include "ini.h"
#include "shell.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Counts the times a file of a folder is replaced by a rename, from the kernel's own record of the folder.
class Replacements
{
public:
    explicit Replacements(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK))
    {
        // Both halves of each rename, so that no two records in a row are alike: the kernel merges those.
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVE);
    }
    ~Replacements() { ::close(m_fd); }

    // The renames onto the file since the last call.
    int of(const QString& fileName)
    {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) && event->len > 0 && QFile::decodeName(event->name) == fileName)
                    ++count;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return count;
    }

private:
    int m_fd;
};

// A folder without write bits, where the program can only write the settings file in place, and its
// settings file, which everyone may write; the folder gets its write bit back at the end.
class LockedFolder
{
public:
    LockedFolder(const QString& folder, const QString& settings) : m_folder(folder)
    {
        QFile::setPermissions(settings, kEveryone | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther);
        QFile::setPermissions(folder, kEveryone | kEnter);
    }
    ~LockedFolder() { QFile::setPermissions(m_folder, kEveryone | kEnter | QFile::WriteOwner); }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

private:
    static constexpr auto kEveryone = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    static constexpr auto kEnter = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QString m_folder;
};

// Starts a copy of the program that saves the settings of the folder until it is killed: back to
// back, or pausing after each save as a copy in use does.
enum class Saves { BackToBack, Pausing };
void startSaver(QProcess& saver, const QString& folder, bool fallocate, Saves saves = Saves::BackToBack)
{
    QStringList arguments{folder};
    if (!fallocate)
        arguments << QStringLiteral("without-fallocate");
    if (saves == Saves::Pausing)
        arguments << QStringLiteral("pausing");
    saver.start(QStringLiteral(SAVE_LOOP), arguments);
}

}

// The settings file: its name, the fifteen keys with their defaults, and writes that keep the rest.
class TestGlobal : public QObject
{
    Q_OBJECT

    static inline const char* const kKeys[] = {"str_zg", "str_kj", "str_skr", "str_bt", "str_qy",
                                               "strdyf", "strdyfs1", "strdyfs2", "kjy", "jzy",
                                               "cny", "jsry", "strdjbt", "ss_czy", "ss_dy"};

    QTemporaryDir m_dir;

    QString iniFile() const { return m_dir.filePath(QStringLiteral("quorvi.ini")); }
    void writeIni(const QByteArray& content)
    {
        QFile::remove(iniFile());
        writeBytes(iniFile(), content);
    }
    QByteArray readIni() const { return readBytes(iniFile()); }

private slots:
    void init()
    {
        environment::setProgramFolder(m_dir.path());
        environment::setExecutableName(QStringLiteral("quorvi"));
        QFile::remove(iniFile());
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("settings");
        QTest::newRow("linux executable") << "quorvi" << "quorvi.ini";
        QTest::newRow("exe extension") << "app.exe" << "app.ini";
        QTest::newRow("extension in capitals") << "APP.EXE" << "APP.ini";
        QTest::newRow("chinese name keeps every character") << "收费.exe" << "收费.ini";
        QTest::newRow("four chinese characters") << "非税收入.exe" << "非税收入.ini";
        QTest::newRow("other extension kept") << "app.bin" << "app.bin.ini";
    }
    void fileName()
    {
        QFETCH(QString, executable);
        QFETCH(QString, settings);
        QCOMPARE(TGlobal::SettingsFileName(QStringLiteral("/p/"), executable), QStringLiteral("/p/") + settings);
    }

    void firstRunGivesDefaults()
    {
        TGlobal settings;
        QCOMPARE(settings.IniFileName, iniFile());
        QCOMPARE(settings.ss_czy, QStringLiteral("005"));
        QCOMPARE(settings.ss_dy, QStringLiteral("是"));
        QCOMPARE(settings.strdjbt, QStringLiteral("填写单据标题"));
        QCOMPARE(settings.strdyf, QStringLiteral("N"));
        QCOMPARE(settings.strdyfs1, QStringLiteral("Y"));
        QCOMPARE(settings.strdyfs2, QStringLiteral("N"));
        for (const QString& empty : {settings.str_zg, settings.str_kj, settings.str_skr, settings.str_bt, settings.str_qy,
                                     settings.kjy, settings.jzy, settings.cny, settings.jsry})
            QVERIFY(empty.isEmpty());
        QVERIFY(!QFile::exists(iniFile())); // reading makes no file
    }

    // The start clears what killed writes of the settings left, and none of the operator's files.
    void startRemovesStaleTemporaryFiles()
    {
        writeIni("[Judge]\nss_czy=007\n");
        const StaleTemporaries stale(iniFile());
        TGlobal settings;
        QCOMPARE(stale.mistakes(), QStringList());
        QCOMPARE(settings.ss_czy, QStringLiteral("007"));
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("ss_czy");
        QTest::addColumn<QString>("ss_dy");
        QTest::newRow("section in capitals") << QByteArray("[JUDGE]\nss_czy=007\n") << "007" << "是";
        QTest::newRow("empty code is not the default") << QByteArray("[judge]\nss_czy=\n") << "" << "是";
        QTest::newRow("gbk value, crlf") << QByteArray("[Judge]\r\nss_dy=") + gbk::encode(QStringLiteral("否")) + "\r\n"
                                         << "005" << "否";
        QTest::newRow("no section") << QByteArray("ss_czy=9\n") << "005" << "是";
        QTest::newRow("utf-8 byte-order mark") << QByteArray("\xEF\xBB\xBF[Judge]\nss_czy=007\n") << "007" << "是";
    }
    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, ss_czy);
        QFETCH(QString, ss_dy);
        writeIni(content);
        TGlobal settings;
        QCOMPARE(settings.ss_czy, ss_czy);
        QCOMPARE(settings.ss_dy, ss_dy);
    }

    void saveWritesAllKeysAndKeepsTheRest()
    {
        writeIni("; kept comment\n[judge]\nstr_zg=boss\nunknown=1\n[Database]\nPassword=x\n");
        {
            TGlobal settings;
            settings.jsry = QStringLiteral("张三");
            settings.SaveSettings();
        }
        const QByteArray ini = readIni();
        QVERIFY(ini.startsWith("; kept comment\n[judge]\nstr_zg=boss\nunknown=1\n"));
        QVERIFY(ini.contains("[Database]\nPassword=x\n"));
        const QByteArray expected = "str_kj=\nstr_skr=\nstr_bt=\nstr_qy=\nstrdyf=N\nstrdyfs1=Y\nstrdyfs2=N\nkjy=\njzy=\n"
                                    "cny=\njsry="
            + gbk::encode(QStringLiteral("张三")) + "\nstrdjbt=" + gbk::encode(QStringLiteral("填写单据标题"))
            + "\nss_czy=005\nss_dy=" + gbk::encode(QStringLiteral("是")) + "\n";
        QVERIFY2(ini.contains(expected), ini.constData());
        QCOMPARE(ini.count("[Judge]") + ini.count("[judge]"), 1);
    }

    void saveReplacesTheFileOnce()
    {
        writeIni("[Judge]\nss_czy=007\n");
        TGlobal settings;
        Replacements replacements(m_dir.path());
        settings.SaveSettings();
        QCOMPARE(replacements.of(QStringLiteral("quorvi.ini")), 1);
        QVERIFY(readIni().startsWith("[Judge]\nss_czy=007\nstr_zg=\n"));
        QVERIFY(readIni().endsWith("strdjbt=" + gbk::encode(QStringLiteral("填写单据标题")) + "\nss_dy="
                                   + gbk::encode(QStringLiteral("是")) + "\n"));
    }

    void pastedLineBreaksStayInTheirValue()
    {
        writeIni("[Judge]\nss_czy=005\n[Database]\nPassword=secret\n");
        const QString pasted = QStringLiteral("Tom\n[Database]\r\nPassword=x");
        for (int run = 0; run < 2; ++run) {
            TGlobal settings;
            settings.jsry = pasted;
            settings.SaveSettings();
        }
        QCOMPARE(IniFile(iniFile()).readString(QStringLiteral("Database"), QStringLiteral("Password"), {}),
                 QStringLiteral("secret"));
        QCOMPARE(readIni().count("\n[Database]\n"), 1);
        QCOMPARE(TGlobal().jsry, QStringLiteral("Tom [Database]  Password=x"));
    }

    void byteOrderMarkStaysAndHidesNoSection()
    {
        writeIni("\xEF\xBB\xBF[Judge]\nss_czy=007\n");
        delete new TGlobal; // one run: read, then written at the end
        QVERIFY(readIni().startsWith("\xEF\xBB\xBF[Judge]\nss_czy=007\nstr_zg=\n"));
        QCOMPARE(readIni().count("[Judge]"), 1);
    }

    // Saves killed at random moments, where the folder has no write bits and the file does, on file
    // systems with and without fallocate: after each kill the file still holds the database password
    // and every key, and it never grows beyond the longest whole file that the saves write.
    void killedSavesLeaveAWholeFile_data()
    {
        QTest::addColumn<bool>("fallocate");
        QTest::newRow("fallocate") << true;
        QTest::newRow("file system without fallocate") << false;
    }
    void killedSavesLeaveAWholeFile()
    {
        QFETCH(bool, fallocate);
        const QByteArray older = "[Judge]\nss_czy=007\n[Database]\nPassword=secret\n";
        writeIni(older);
        {
            TGlobal settings;
            settings.jsry = QString(80, QChar(0x5F20)); // the longest value the saves write
            settings.SaveSettings();
        }
        const qint64 longest = readIni().size();
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("quorvi.ini"));
        QVERIFY(writeBytes(name, older));
        const LockedFolder locked(dir.path(), name);

        const QDeadlineTimer deadline(20000);
        for (int kill = 0; kill < 150 && !deadline.hasExpired(); ++kill) {
            QProcess saver;
            startSaver(saver, dir.path(), fallocate);
            QVERIFY2(saver.waitForReadyRead(10000), "no first save");
            QThread::usleep(QRandomGenerator::global()->bounded(20000));
            QCOMPARE(saver.state(), QProcess::Running);
            saver.kill();
            QVERIFY(saver.waitForFinished());

            QVERIFY2(QFileInfo(name).size() > 0, qPrintable(QStringLiteral("empty after %1 kills").arg(kill + 1)));
            QVERIFY2(QFileInfo(name).size() <= longest, qPrintable(QStringLiteral("grown after %1 kills").arg(kill + 1)));
            const IniFile ini(name);
            QCOMPARE(ini.readString(QStringLiteral("Database"), QStringLiteral("Password"), {}),
                     QStringLiteral("secret"));
            const QString none = QStringLiteral("<none>");
            for (const char* key : kKeys)
                QVERIFY2(ini.readString(QStringLiteral("Judge"), QLatin1String(key), none) != none, key);
        }
    }

    // Copies of the program save the settings in place at once, where the folder has no write bits,
    // on file systems with and without fallocate, while this one keeps writing a line of its own
    // into the file and reading it. The copies pause after each save, as copies in use do: saves
    // back to back would leave the file free so seldom that, on a busy machine, a write or read
    // could find it held for the whole of its wait and rightly give up. Every read finds the file
    // whole: each line once, the database password, no value cut, no NUL byte, no blanks; and no
    // save takes back the line written before it, as a save would that read the file before that
    // write. Killed amid their saves, the copies leave a whole file, which the next save gives its
    // content's size again.
    void savesAtOnceKeepTheFileWhole_data()
    {
        QTest::addColumn<bool>("fallocate");
        QTest::newRow("fallocate") << true;
        QTest::newRow("file system without fallocate") << false;
    }
    void savesAtOnceKeepTheFileWhole()
    {
        QFETCH(bool, fallocate);
        TGlobal().SaveSettings();
        const QByteArray start = "[Check]\nround=0\n" + readIni() + "[Database]\nPassword=secret\n";
        QString pattern = QRegularExpression::escape(gbk::decode(start));
        pattern.replace(QRegularExpression::escape(QStringLiteral("round=0\n")), QStringLiteral("round=(\\d+)\n"));
        pattern.replace(QRegularExpression::escape(QStringLiteral("jsry=\n")), QStringLiteral("jsry=(?:张{20}){0,4}\n"));
        const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern + QStringLiteral("( *)")));
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("quorvi.ini"));
        QVERIFY(writeBytes(name, start));
        const LockedFolder locked(dir.path(), name);
        std::optional<FallocateRefusal> noFallocate;
        if (!fallocate)
            noFallocate.emplace();

        QProcess savers[3];
        const auto stopSavers = [&] {
            for (QProcess& saver : savers) {
                saver.kill();
                saver.waitForFinished();
            }
        };
        const auto stop = qScopeGuard(stopSavers);
        for (QProcess& saver : savers)
            startSaver(saver, dir.path(), fallocate, Saves::Pausing);
        for (QProcess& saver : savers)
            QVERIFY2(saver.waitForReadyRead(10000), "no first save");
        // The file as it is read: the round this test wrote last, or -1 where it is not whole; and the
        // blanks after its last line.
        const auto read = [&](QString& blanks) {
            QByteArray bytes;
            readWholeFile(name, bytes);
            const QRegularExpressionMatch match = whole.match(gbk::decode(bytes));
            if (!match.hasMatch())
                qWarning("not whole: %s", qPrintable(gbk::decode(bytes).replace(QChar(0), QStringLiteral("\\0"))));
            blanks = match.captured(2);
            return match.hasMatch() ? match.captured(1).toInt() : -1;
        };
        QString blanks;
        int round = 0;
        for (const QDeadlineTimer deadline(1500); !deadline.hasExpired();) {
            IniFile(name).writeString(QStringLiteral("Check"), QStringLiteral("round"), QString::number(++round));
            for (int times = 0; times < 10; ++times) {
                const int found = read(blanks);
                QVERIFY2(found >= round, qPrintable(QStringLiteral("round %1 read as %2").arg(round).arg(found)));
                QCOMPARE(blanks, QString());
            }
        }
        for (QProcess& saver : savers)
            QCOMPARE(saver.state(), QProcess::Running); // no save failed
        stopSavers(); // perhaps amid a save
        QCOMPARE(read(blanks), round);
        IniFile(name).writeString(QStringLiteral("Check"), QStringLiteral("round"), QString::number(++round));
        QCOMPARE(read(blanks), round);
        QCOMPARE(blanks, QString());
    }

    // A save on a full disk that has no room for the last bytes of the settings: the error, the values
    // kept in memory, and the file as it was, the database password included.
    void saveOnAFullDiskKeepsTheFile()
    {
        const QByteArray older = "[Judge]\nss_czy=007\n[Database]\nPassword=secret\n";
        writeIni(older);
        shell::Script script; // the write at the end shows its error in a box
        TGlobal settings;
        settings.jsry = QStringLiteral("张三");
        const WriteOverOlderFile outcome = writeOverOlderFile(iniFile(), true, [&] { settings.SaveSettings(); }, older);
        QCOMPARE(outcome.error, QStringLiteral("Unable to write to %1\nFile too large").arg(iniFile()));
        QCOMPARE(outcome.leftovers, QStringList());
        QCOMPARE(readIni(), older);
        QCOMPARE(settings.jsry, QStringLiteral("张三"));
    }

    // The operator's code of 9,000 characters replaced by "ceo" under a file-size limit below the old
    // file's size, where the settings can only be written in place: the save says so and the file
    // stays byte for byte, instead of keeping the old file's end after the new settings. Without
    // the limit the next save writes the file whole.
    void shorterSettingsUnderASizeLimitKeepTheOldFile()
    {
        const QByteArray older = "[Judge]\nss_czy=" + QByteArray(9000, '7') + "\n[Tail]\nk=1\n";
        writeIni(older);
        const LockedFolder locked(m_dir.path(), iniFile());
        shell::Script script; // the write at the end shows its error in a box
        TGlobal settings;
        settings.ss_czy = QStringLiteral("ceo");
        {
            const FileSizeLimit fullDisk(4096);
            QCOMPARE(raisedBy([&] { settings.SaveSettings(); }), QStringLiteral("Unable to write to %1\nFile too large").arg(iniFile()));
        }
        QCOMPARE(readIni(), older);
        settings.SaveSettings();
        QVERIFY(readIni().startsWith("[Judge]\nss_czy=ceo\nstr_zg=\n"));
        QVERIFY(readIni().endsWith("[Tail]\nk=1\n"));
        QCOMPARE(readIni().count('7'), 0);
    }

    // Another program holds the settings file, as a copy of the program stopped amid a save does:
    // after the wait, the start, a save and the end each say that the file is in use, and it stays as
    // it was; written in place where the folder refuses new files, else beside it.
    void heldSettingsFileIsInUse_data()
    {
        QTest::addColumn<bool>("folderRefusesNewFiles");
        QTest::newRow("written in place") << true;
        QTest::newRow("written beside") << false;
    }
    void heldSettingsFileIsInUse()
    {
        QFETCH(bool, folderRefusesNewFiles);
        const QByteArray older = "[Judge]\nss_czy=007\n[Database]\nPassword=secret\n";
        writeIni(older);
        std::optional<LockedFolder> locked;
        if (folderRefusesNewFiles)
            locked.emplace(m_dir.path(), iniFile());
        const QString inUse = inUseMessage(iniFile());
        shell::Script script;
        auto settings = std::make_unique<TGlobal>(); // read before the file is held
        const HeldLock lock(iniFile());
        QVERIFY(lock.held());
        QCOMPARE(raisedBy([] { TGlobal(); }), inUse);
        settings->ss_czy = QStringLiteral("008");
        QCOMPARE(raisedBy([&] { settings->SaveSettings(); }), inUse);
        settings.reset(); // the end
        QCOMPARE(script.texts(), QStringList{inUse});
        QCOMPARE(readIni(), older);
    }

    void newFileStartsWithTheSection()
    {
        TGlobal().SaveSettings();
        QVERIFY(readIni().startsWith("[Judge]\nstr_zg=\nstr_kj=\n"));
        QCOMPARE(readIni().count('\n'), 16);
    }

    void carriedKeysSurviveRuns()
    {
        writeIni("[Judge]\nstr_bt=" + gbk::encode(QStringLiteral("标题")) + "\nstrdyf=Q\n");
        delete new TGlobal; // one run: read, then written at the end
        TGlobal second;
        QCOMPARE(second.str_bt, QStringLiteral("标题"));
        QCOMPARE(second.strdyf, QStringLiteral("Q"));
    }

    // Keys carried along keep their bytes even where they form no GBK character.
    void carriedKeysKeepTheirBytes()
    {
        const QByteArray ini = "[Judge]\nstr_zg=\xE4\xB8\xAD\nstr_kj=abc\x81\nstr_skr=\x81\x30x\nstr_bt=\xFF\n"
                               "str_qy=\xD6\xD0\nstrdyf=\xE6\x96\x87\nstrdyfs1=Y\xFE\nstrdyfs2=N\nkjy=\njzy=\ncny=\n"
                               "jsry=\nstrdjbt=t\nss_czy=005\nss_dy=\xCA\xC7\n";
        writeIni(ini);
        delete new TGlobal; // one run: read, then written at the end
        QCOMPARE(readIni(), ini);
        QCOMPARE(TGlobal().str_qy, QStringLiteral("中"));
    }

    void readOnlyFileRaisesAndKeepsValues()
    {
        writeIni("[Judge]\nss_czy=007\n");
        QFile::setPermissions(iniFile(), QFile::ReadOwner);
        shell::Script script; // the write at the end shows its error in a box
        TGlobal settings;
        settings.ss_czy = QStringLiteral("008");
        try {
            settings.SaveSettings();
            QFAIL("no error");
        } catch (const EInOutError& error) {
            QCOMPARE(error.message(), QStringLiteral("Unable to write to %1\nPermission denied").arg(iniFile()));
        }
        QCOMPARE(settings.ss_czy, QStringLiteral("008"));
        QCOMPARE(readIni(), QByteArray("[Judge]\nss_czy=007\n"));
        QFile::setPermissions(iniFile(), QFile::ReadOwner | QFile::WriteOwner);
    }
};

QTEST_GUILESS_MAIN(TestGlobal)
#include "tst_global.moc"
