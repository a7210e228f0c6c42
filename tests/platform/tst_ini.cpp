/*
 * Tests IniFile on real files in a temporary folder, as the settings use them. Reads find sections
 * and keys without regard to case, return the first of duplicate keys, return the default when the
 * key or the file is missing, and decode values from GBK. Writes change only the matching line,
 * add new keys after the section's last line or a new section at the end, keep CRLF and a
 * byte-order mark, and turn line breaks in values into blanks. Failed writes raise EInOutError
 * with the file name and the system's reason and leave the old bytes in the file.
 */
#include "errors.h"
#include "gbk.h"
#include "ini.h"
#include "testsupport.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// QFETCH needs the Kind column's type registered as a metatype.
Q_DECLARE_METATYPE(LockedFolderOnFullDisk::Kind)

// INI files as the settings use them: GBK bytes, names without regard to case, writes in place.
class TestIni : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Every call reuses t.ini. Its write bits are set back first, because
    // readOnlyFileRaisesAndStaysUnchanged leaves it read-only; before the file exists,
    // setPermissions just fails.
    QString write(const QByteArray& content)
    {
        const QString name = m_dir.filePath(QStringLiteral("t.ini"));
        QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner);
        writeBytes(name, content);
        return name;
    }
    static ino_t inodeOf(const QString& name)
    {
        // Zeroed, so a failed stat gives inode 0 rather than stack garbage.
        struct stat status = {};
        stat(QFile::encodeName(name).constData(), &status);
        return status.st_ino;
    }

private slots:
    // Every row is looked up as section "judge" with the default "def", so a row that expects
    // "def" shows the key was not found.
    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QByteArray("[judge]\nss_czy=007\n") << "ss_czy" << "007";
        QTest::newRow("section in other case") << QByteArray("[JUDGE]\nss_czy=007\n") << "ss_czy" << "007";
        QTest::newRow("key in other case") << QByteArray("[Judge]\nSS_CZY=007\n") << "ss_czy" << "007";
        // A key with nothing after = is found: the empty value is returned, not the default.
        QTest::newRow("empty value is not the default") << QByteArray("[Judge]\nss_czy=\n") << "ss_czy" << "";
        QTest::newRow("missing key gives default") << QByteArray("[Judge]\nother=1\n") << "ss_czy" << "def";
        // The key is only found in the section it stands in; the earlier [x] holds it, and [Judge]
        // is empty.
        QTest::newRow("key of another section") << QByteArray("[x]\nss_czy=1\n[Judge]\n") << "ss_czy" << "def";
        QTest::newRow("no section at all") << QByteArray("ss_czy=1\n") << "ss_czy" << "def";
        // Blanks around the brackets, the section name, the key and the value are trimmed.
        QTest::newRow("blanks around") << QByteArray(" [ Judge ] \n ss_czy = 8 \n") << "ss_czy" << "8";
        QTest::newRow("crlf lines") << QByteArray("[Judge]\r\nss_czy=9\r\n") << "ss_czy" << "9";
        QTest::newRow("first of duplicates") << QByteArray("[Judge]\nss_czy=1\nss_czy=2\n") << "ss_czy" << "1";
        QTest::newRow("comment is no key") << QByteArray("[Judge]\n;ss_czy=1\n") << "ss_czy" << "def";
        // The byte-order mark must not become part of the first line, or [judge] would not be
        // found.
        QTest::newRow("utf-8 byte-order mark before the section")
            << QByteArray("\xEF\xBB\xBF[judge]\nss_czy=007\n") << "ss_czy" << "007";
        QTest::newRow("gbk value") << (QByteArray("[Judge]\nss_dy=") + gbk::encode(QStringLiteral("否")) + "\n")
                                   << "ss_dy" << QStringLiteral("否");
    }
    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QFETCH(QString, value);
        IniFile ini(write(content));
        QCOMPARE(ini.readString(QStringLiteral("judge"), key, QStringLiteral("def")), value);
    }

    void missingFileGivesDefaults()
    {
        IniFile ini(m_dir.filePath(QStringLiteral("none.ini")));
        QCOMPARE(ini.readString(QStringLiteral("judge"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
        QVERIFY(!QFile::exists(ini.fileName()));
    }

    // The read value is encoded back so its length counts bytes. The value is 1 + 2×1100 = 2201
    // bytes; the read gives 2047 = 1 + 2×1023, so it ends after a whole character rather than
    // halfway through the 1024th.
    void longValueIsCutAtWholeCharacters()
    {
        const QByteArray value = "a" + gbk::encode(QString(1100, QChar(0x4E2D))); // 1 + 2200 bytes
        IniFile ini(write("[Judge]\nk=" + value + "\n"));
        const QByteArray read = gbk::encode(ini.readString(QStringLiteral("Judge"), QStringLiteral("k"), {}));
        QCOMPARE(read.size(), 2047);
        QCOMPARE(read, value.left(2047));
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("new file") << QByteArray() << QByteArray("[Judge]\nk=v\n");
        // The key is matched as K=old but written with the name passed, k. The comment and the
        // other lines stay, and k in [Other] is left alone.
        QTest::newRow("replace in place, keep the rest")
            << QByteArray("; note\n[judge]\na=1\nK=old\nb=2\n[Other]\nk=x\n")
            << QByteArray("; note\n[judge]\na=1\nk=v\nb=2\n[Other]\nk=x\n");
        // The new key goes after a=1, ahead of the blank line that parts the sections.
        QTest::newRow("append to the section before its blank lines")
            << QByteArray("[Judge]\na=1\n\n[Other]\nz=0\n") << QByteArray("[Judge]\na=1\nk=v\n\n[Other]\nz=0\n");
        QTest::newRow("new section at the end") << QByteArray("[Other]\nz=0\n") << QByteArray("[Other]\nz=0\n[Judge]\nk=v\n");
        // The replaced line keeps the CRLF ending the file uses.
        QTest::newRow("crlf kept") << QByteArray("[Judge]\r\nk=1\r\n") << QByteArray("[Judge]\r\nk=v\r\n");
        QTest::newRow("blanks after the last line end dropped")
            << QByteArray("[Judge]\nk=1\n   ") << QByteArray("[Judge]\nk=v\n");
        // A last line without its line end gets its trailing blanks trimmed and a line feed added.
        QTest::newRow("blanks after a last line without its end dropped")
            << QByteArray("[Judge]\nk=1\n[Database]\nPassword=x   ") << QByteArray("[Judge]\nk=v\n[Database]\nPassword=x\n");
        QTest::newRow("utf-8 byte-order mark kept, its section found")
            << QByteArray("\xEF\xBB\xBF[Judge]\r\nk=1\r\n") << QByteArray("\xEF\xBB\xBF[Judge]\r\nk=v\r\n");
    }
    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QString name = m_dir.filePath(QStringLiteral("w.ini"));
        // A row with empty bytes means there is no file at all, so nothing is written then.
        QFile::remove(name);
        if (!before.isEmpty())
            writeBytes(name, before);
        IniFile(name).writeString(QStringLiteral("Judge"), QStringLiteral("k"), QStringLiteral("v"));
        QCOMPARE(readBytes(name), after);
    }

    void writeSeveral_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // New keys are written in the order given, not sorted.
        QTest::newRow("empty file: the keys in their order") << QByteArray() << QByteArray("[Judge]\nb=1\na=2\nc=3\n");
        // C=old is replaced in place by c=3. The new b and a follow x=0 in the order given, before
        // the blank line, and b in [Other] is untouched.
        QTest::newRow("known keys in place, new ones after the section's last line in order")
            << QByteArray("[judge]\nC=old\nx=0\n\n[Other]\nb=x\n")
            << QByteArray("[judge]\nc=3\nx=0\nb=1\na=2\n\n[Other]\nb=x\n");
    }
    void writeSeveral()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QString name = write(before);
        IniFile(name).writeStrings(QStringLiteral("Judge"), {{QStringLiteral("b"), QStringLiteral("1")},
                                                             {QStringLiteral("a"), QStringLiteral("2")},
                                                             {QStringLiteral("c"), QStringLiteral("3")}});
        QCOMPARE(readBytes(name), after);
    }

    void valueStaysOnItsLine_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("line");
        // Each line break becomes a blank, so a value cannot start a line of its own such as a
        // section header.
        QTest::newRow("line feed") << "Tom\n[Database]\nPassword=x" << QByteArray("k=Tom [Database] Password=x");
        // CR and LF are each replaced, so CRLF gives two blanks.
        QTest::newRow("carriage return and line feed") << "a\r\nb" << QByteArray("k=a  b");
        QTest::newRow("carriage return alone") << "a\rb\r" << QByteArray("k=a b ");
    }
    void valueStaysOnItsLine()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, line);
        const QString name = write("[Judge]\nk=1\n[Database]\nPassword=secret\n");
        IniFile ini(name);
        ini.writeString(QStringLiteral("Judge"), QStringLiteral("k"), value);
        QCOMPARE(readBytes(name), "[Judge]\n" + line + "\n[Database]\nPassword=secret\n");
        // Had the line feed gone through, a [Database] section with Password=x would stand ahead
        // of the real one. Reading secret shows the file still has only the one.
        QCOMPARE(ini.readString(QStringLiteral("Database"), QStringLiteral("Password"), {}), QStringLiteral("secret"));
    }

    void writesGbk()
    {
        // An empty file that exists, not a missing one.
        const QString name = write("");
        IniFile(name).writeString(QStringLiteral("Judge"), QStringLiteral("ss_dy"), QStringLiteral("是"));
        QCOMPARE(readBytes(name), "[Judge]\nss_dy=" + gbk::encode(QStringLiteral("是")) + "\n");
    }

    void readOnlyFileRaisesAndStaysUnchanged()
    {
        const QString name = write("[Judge]\nk=1\n");
        QFile::setPermissions(name, QFile::ReadOwner | QFile::ReadGroup);
        try {
            IniFile(name).writeString(QStringLiteral("Judge"), QStringLiteral("k"), QStringLiteral("2"));
            QFAIL("no error");
        } catch (const EInOutError& error) {
            // The message is "Unable to write to", the file name, then the system's reason on its
            // own line.
            QCOMPARE(error.message(), QStringLiteral("Unable to write to %1\nPermission denied").arg(name));
        }
        // The failed write leaves the old content byte for byte.
        QCOMPARE(readBytes(name), QByteArray("[Judge]\nk=1\n"));
    }

    // Where the folder has no write bits, a writable file is written in place: it stays the same file,
    // and a shorter text leaves nothing of the longer one behind it.
    void writableFileInReadOnlyFolderIsWrittenInPlace()
    {
        // A folder of its own, since its permissions are changed.
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("x.ini"));
        QVERIFY(writeBytes(name, "; note\n[Judge]\nk=1\n"));
        const ino_t inode = inodeOf(name);
        // Without write bits on the folder, no file can be created or renamed in it, so the write
        // must go into the existing file.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        // Gives the folder its write bit back on every way out, so QTemporaryDir can remove it.
        const auto restore = qScopeGuard(
            [&] { QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        IniFile ini(name);
        ini.writeString(QStringLiteral("Judge"), QStringLiteral("k"), QStringLiteral("a longer value"));
        QCOMPARE(readBytes(name), QByteArray("; note\n[Judge]\nk=a longer value\n"));
        // A shorter value after a longer one: the file must be cut to the new length.
        ini.writeString(QStringLiteral("Judge"), QStringLiteral("k"), QStringLiteral("2"));
        QCOMPARE(readBytes(name), QByteArray("; note\n[Judge]\nk=2\n"));
        // The same inode shows the file was written in place, not replaced; the listing shows no
        // other file was left beside it.
        QCOMPARE(inodeOf(name), inode);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("x.ini")});
    }

    // A write made, or cut short by a full disk that has no room for the last bytes: what killed writes
    // left beside the file goes either way; a full disk raises the write error and leaves every line,
    // the database password among them.
    void writeOverAnOlderFile_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("written") << false;
        QTest::newRow("full disk") << true;
    }
    void writeOverAnOlderFile()
    {
        QFETCH(bool, fullDisk);
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("quorvi.ini"));
        const QByteArray older = "[Judge]\nk=1\n[Database]\nPassword=secret\n";
        IniFile ini(name);
        const WriteOverOlderFile outcome = writeOverOlderFile(
            name, fullDisk, [&] { ini.writeString(QStringLiteral("Judge"), QStringLiteral("k"), QStringLiteral("a longer value")); },
            older);
        // Without a full disk the write succeeds with no error text.
        QCOMPARE(outcome.error, fullDisk ? QStringLiteral("Unable to write to %1\nFile too large").arg(name) : QString());
        // No leftover files beside the settings file in either case.
        QCOMPARE(outcome.leftovers, QStringList());
        QCOMPARE(readBytes(name), fullDisk ? older : QByteArray("[Judge]\nk=a longer value\n[Database]\nPassword=secret\n"));
    }

    // The settings file in a folder without write bits, written on a full disk: the error says why and
    // every old line stays, the database password among them.
    void fullDiskInALockedFolderKeepsTheSettings_data()
    {
        // The rows and the kind column come from LockedFolderOnFullDisk.
        LockedFolderOnFullDisk::addKindRows();
    }
    void fullDiskInALockedFolderKeepsTheSettings()
    {
        QFETCH(LockedFolderOnFullDisk::Kind, kind);
        const QByteArray older = "[Judge]\nk=1\n[Database]\nPassword=secret\n";
        LockedFolderOnFullDisk disk(kind, QStringLiteral("quorvi.ini"), older);
        LAY_OUT_OR_SKIP(disk);
        QList<IniFile::KeyValue> values;
        // 200 keys of 30 v each: lines of 36, 37 or 38 bytes for one-, two- and three-digit
        // numbers, 10×36 + 90×37 + 100×38 = 7490 bytes added to the 39 bytes of the older file.
        for (int key = 0; key < 200; ++key)
            values.append({QStringLiteral("key%1").arg(key), QString(30, QLatin1Char('v'))});
        const QString error = disk.write([&] { IniFile(disk.fileName()).writeStrings(QStringLiteral("Judge"), values); });
        // The error names the file and the reason the disk gives.
        QCOMPARE(error, QStringLiteral("Unable to write to %1\n%2").arg(disk.fileName(), disk.reason()));
        QCOMPARE(readBytes(disk.fileName()), older);
    }

    void readOnlyFolderRaises()
    {
        QTemporaryDir dir;
        // The folder has no write bits and x.ini does not exist, so the file cannot be created.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        const QString name = dir.filePath(QStringLiteral("x.ini"));
        QVERIFY_THROWS_EXCEPTION(EInOutError, IniFile(name).writeString(QStringLiteral("J"), QStringLiteral("k"), {}));
        // Restores the write bit so QTemporaryDir can remove the folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(TestIni)
#include "tst_ini.moc"
