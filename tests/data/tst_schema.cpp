/*
 * Qt tests of the database file and of password hashing. Each test that needs data works on a
 * fresh ProgramFolder and its DemoDM connection, runs statements through folder.exec and
 * folder.value or DemoDM's queries, and compares the results as text. They cover the first
 * operator's hashed password and its letter-case rule, the results of the program's statements,
 * the index on document numbers and how it is made on connecting, how dates are stored, and the
 * separate tool that makes a database file. QTEST_GUILESS_MAIN runs them without a GUI
 * application.
 */
#include "DataMod.h"
#include "Passwords.h"
#include "Schema.h"
#include "errors.h"
#include "programfolder.h"
#include "testsupport.h"

#include <QProcess>
#include <QtTest>

// The database file that the build makes, and the results its statements give the program.
class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void firstOperatorHasAHashedPassword()
    {
        ProgramFolder folder;
        QCOMPARE(folder.value(QStringLiteral("select zgxm from zgxxb where py= '005'")), QStringLiteral("系统管理员"));
        const QString stored = folder.value(QStringLiteral("select mm from zgxxb where py= '005'"));
        // The stored value carries the argon2id prefix, so it is a hash and not the password
        // itself.
        QVERIFY(stored.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(VerifyPassword(stored, kDefaultOperatorPassword));
        // An empty typed password fails against the stored hash.
        QVERIFY(!VerifyPassword(stored, QString()));
        // A stored value without the hash format never matches, even when it equals the typed
        // text.
        QVERIFY(!VerifyPassword(QStringLiteral("1"), QStringLiteral("1"))); // a clear text is no hash
    }

    // Letters A-Z compare in either case, as the operator code does; nothing else is folded.
    void passwordsCompareWithoutCaseOfAsciiLetters_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("as stored") << "Secret" << "Secret" << true;
        QTest::newRow("lower case") << "Secret" << "secret" << true;
        QTest::newRow("capitals") << "Secret" << "SECRET" << true;
        QTest::newRow("stored in capitals") << "PASS1" << "pass1" << true;
        QTest::newRow("Chinese with letters") << "密码Ab" << "密码aB" << true;
        QTest::newRow("other Chinese") << "密码" << "密玛" << false;
        QTest::newRow("one letter more") << "Secret" << "Secrets" << false;
        QTest::newRow("letter beyond A-Z") << "Ärger" << "ärger" << false;
        QTest::newRow("full-width letters") << "ＡＢ" << "ａｂ" << false;
        QTest::newRow("letter and sign") << "a[" << "A{" << false; // [ and { differ by the case bit only
    }
    void passwordsCompareWithoutCaseOfAsciiLetters()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        // Each row hashes the stored text fresh and verifies the typed text against that hash.
        QCOMPARE(VerifyPassword(HashPassword(stored), typed), matches);
    }

    // A hash stored by an earlier build of the program (the first operator's "1") still verifies.
    void storedHashesStillVerify()
    {
        const QString stored = QStringLiteral(
            "$argon2id$v=19$m=65536,t=2,p=1$yJPEHCyz9AfSZfZek3DyFg$vQ6kwC0IinwdXhLYDTdyVKPqfzLroEi6iIeUKVQrqXU");
        QVERIFY(VerifyPassword(stored, kDefaultOperatorPassword));
        // A different password fails against the same hash, so the match above does not come from
        // a hash that accepts anything.
        QVERIFY(!VerifyPassword(stored, QStringLiteral("2")));
    }

    void statementsGiveTheExpectedResults()
    {
        ProgramFolder folder;
        // An empty document table: the largest number is null, read as 0.
        Query& qmax = DemoDM->qmax;
        // max over no rows still yields one row, whose value is null.
        qmax.addSql(QStringLiteral("select max(xh) as expr1001 from wy_djb "));
        qmax.open();
        QVERIFY(qmax.fieldByName(QStringLiteral("expr1001")).isNull());
        QCOMPARE(qmax.fieldByName(QStringLiteral("expr1001")).asInteger(), 0);

        folder.exec(QStringLiteral("insert into wy_jkdwb(pyzjh,jkdwmc) values(:pyzjh,:jkdwmc)"),
                    {{"pyzjh", "zggsyh"}, {"jkdwmc", "中国工商银行"}});
        // This payer has no initials, so only its name can match a lookup.
        folder.exec(QStringLiteral("insert into wy_jkdwb(jkdwmc) values(:jkdwmc) "), {{"jkdwmc", "Acme Ltd"}});
        const QString lookup = QStringLiteral(
            "select count(*) as expr1001 from wy_jkdwb where pyzjh like :pyzjh or jkdwmc like :jkdwmc order by iid ");
        // Initials anywhere in the stored initials, any letter case; a payer without initials by name only.
        QCOMPARE(folder.value(lookup, {{"pyzjh", "%GSY%"}, {"jkdwmc", "%GSY%"}}), QStringLiteral("1"));
        // Only the second payer matches, by its name, since the first has neither initials nor a
        // name containing these letters.
        QCOMPARE(folder.value(lookup, {{"pyzjh", "%acme%"}, {"jkdwmc", "%acme%"}}), QStringLiteral("1"));
        // "%%" matches any non-null text: the second payer's null initials fail, but its name
        // matches, so both rows count.
        QCOMPARE(folder.value(lookup, {{"pyzjh", "%%"}, {"jkdwmc", "%%"}}), QStringLiteral("2"));
        // Equality on the name ignores letter case too: the all-capitals spelling finds the stored
        // row.
        QCOMPARE(folder.value(QStringLiteral("select count(*) as expr1001 from wy_jkdwb where jkdwmc= :jkdwmc "),
                              {{"jkdwmc", "ACME LTD"}}),
                 QStringLiteral("1"));

        // Units given by several items appear once, in order.
        for (const char* unit : {"kg", "件", "KG", "次"})
            folder.exec(QStringLiteral("insert into x_spmcb(bh,mc,dw) values(:bh,:mc,:dw)"),
                        {{"bh", "item"}, {"mc", ""}, {"dw", unit}});
        // All four rows share the bh "item", which the table accepts.
        Query& qcx = DemoDM->qcx;
        qcx.clearSql();
        qcx.addSql(QStringLiteral("select distinct dw from x_spmcb order by dw "));
        qcx.open();
        // Four units give three rows: "kg" and "KG" fold into one, so distinct compares these
        // units without letter case.
        QCOMPARE(qcx.recordCount(), 3);

        // The row key grows and is never used again.
        const QString maxKey = QStringLiteral("select max(iid) as expr1001 from wy_jkdwb");
        const int last = folder.value(maxKey).toInt();
        // Deletes the row with the highest key just read.
        folder.exec(QStringLiteral("delete from wy_jkdwb where iid= :iid "), {{"iid", last}});
        folder.exec(QStringLiteral("insert into wy_jkdwb(jkdwmc) values(:jkdwmc) "), {{"jkdwmc", "B"}});
        // With keys 1 and 2, deleting 2 and inserting gives 3, not 2 again.
        QCOMPARE(folder.value(maxKey).toInt(), last + 1);
    }

    // The save's count and delete by number and the next number read the index on the number, not
    // every stored form; a database file made without the index gets it when the connection opens.
    void documentNumberStatementsUseTheIndex_data()
    {
        QTest::addColumn<bool>("madeWithoutIndex");
        QTest::newRow("new database") << false;
        QTest::newRow("database without the index") << true;
    }
    void documentNumberStatementsUseTheIndex()
    {
        QFETCH(bool, madeWithoutIndex);
        ProgramFolder folder;
        if (madeWithoutIndex) {
            // Dropping the index and connecting again gives a database file without it, which the
            // new connection must index.
            folder.exec(QStringLiteral("drop index wy_djb_xh"));
            folder.connect();
        }
        for (const char* statement : {"select count(*) as expr1001 from wy_djb where xh= :xh ",
                                      "delete from wy_djb where xh= :xh ", "select max(xh) as expr1001 from wy_djb "}) {
            Query plan(DemoDM->democnn, QStringLiteral("plan"));
            // SQLite's explain query plan returns one row per step, with its text in the detail
            // column.
            plan.addSql(QStringLiteral("explain query plan ") + QLatin1String(statement));
            // Only the statements with :xh take the parameter; the max(xh) statement has none.
            if (plan.sqlText().contains(QLatin1String(":xh")))
                plan.setParam(QStringLiteral("xh"), 5);
            plan.open();
            QStringList steps;
            for (plan.first(); !plan.eof(); plan.next())
                steps << plan.fieldByName(QStringLiteral("detail")).asString();
            const QString shown = steps.join(QStringLiteral("; "));
            // A full-table scan shows as SCAN; the plan must name the wy_djb_xh index instead, and
            // a failure prints the statement with its plan.
            QVERIFY2(!shown.contains(QLatin1String("SCAN")) && shown.contains(QLatin1String("INDEX wy_djb_xh")),
                     qPrintable(QLatin1String(statement) + QStringLiteral("-> ") + shown));
        }
    }

    // Another program that holds the file's write lock keeps the index from being made; the
    // connection still opens, and a later opening makes the index.
    void aFileLockedForWritingOpensWithoutTheIndex()
    {
        ProgramFolder folder;
        folder.exec(QStringLiteral("drop index wy_djb_xh"));
        const QString indexCount = QStringLiteral("select count(*) from sqlite_master where name= 'wy_djb_xh'");
        {
            Connection other;
            other.open(folder.file(kDatabaseFileName), kDefaultDatabasePassword);
            // begin immediate takes the file's write lock and holds it through this block.
            other.execute("begin immediate");
            // A zero busy timeout makes the index creation fail at once instead of waiting for the
            // lock.
            DemoDM->democnn.setBusyTimeout(0);
            folder.connect();
            QVERIFY(DemoDM->democnn.connected());
            QCOMPARE(folder.value(indexCount), QStringLiteral("0"));
        }
        folder.connect();
        // After the block the lock no longer holds, and reconnecting makes the index.
        QCOMPARE(folder.value(indexCount), QStringLiteral("1"));
    }

    void datesCompareInOrder()
    {
        ProgramFolder folder;
        for (int day : {4, 5, 6})
            folder.exec(QStringLiteral("insert into wy_djb(xh,drq) values(:xh,:drq)"),
                        {{"xh", day}, {"drq", QDateTime(QDate(2026, 3, day), QTime(day == 5 ? 10 : 0, 0))}});
        const QString range = QStringLiteral("select count(*) as expr1001 from wy_djb where drq>= :rq0 and drq<= :rq1 ");
        // From 5 March 00:00 to 6 March 00:00 counts days 5 and 6: the 10:00 entry lies inside,
        // and day 6 equals the upper bound.
        QCOMPARE(folder.value(range, {{"rq0", QDateTime(QDate(2026, 3, 5), QTime(0, 0))},
                                      {"rq1", QDateTime(QDate(2026, 3, 6), QTime(0, 0))}}),
                 QStringLiteral("2"));
        QCOMPARE(folder.value(QStringLiteral("select drq from wy_djb where xh= 5")), QStringLiteral("2026-03-05 10:00:00"));
        // A midnight time is stored as the date alone; other times carry the time after the date.
        QCOMPARE(folder.value(QStringLiteral("select drq from wy_djb where xh= 4")), QStringLiteral("2026-03-04"));
    }

    void emptyTextsAreStored()
    {
        ProgramFolder folder;
        folder.exec(QStringLiteral("insert into wy_djb(xh,sddh,jkdw) values(1,:sddh,:jkdw)"), {{"sddh", ""}, {"jkdw", ""}});
        // Empty strings bound as parameters are stored as empty text, found by = ''.
        QCOMPARE(folder.value(QStringLiteral("select count(*) from wy_djb where sddh= ''")), QStringLiteral("1"));
    }

    void toolMakesADatabaseOnlyWhereNoneExists()
    {
        QTemporaryDir dir;
        // The tool is the database maker built beside the test executable.
        const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvi-mkdb");
        const QString ini = dir.filePath(QStringLiteral("quorvi.ini"));
        QFile settings(ini);
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // The settings file names a database key other than the default one.
        settings.write("[Database]\nPassword=other-key\n");
        settings.close();
        // The tool takes the target folder and the settings file, and must exit with 0.
        QCOMPARE(QProcess::execute(tool, {dir.path(), ini}), 0);
        const QString file = dir.filePath(kDatabaseFileName);
        Connection connection;
        // The default key fails with EDatabaseError, while the next open with the settings file's
        // key succeeds.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, connection.open(file, kDefaultDatabasePassword));
        connection.open(file, QStringLiteral("other-key")); // the key of the settings file
        connection.close();

        // What a run killed midway left beside it goes; the database is made whole.
        QFile::remove(file);
        // The tool's hidden work file and its journal, written here as leftovers; neither may
        // remain after the run.
        const QString making = dir.filePath(QStringLiteral(".kbtDemo.mdb.quorvi-making"));
        QVERIFY(writeBytes(making, "half a database"));
        QVERIFY(writeBytes(making + QStringLiteral("-journal"), "its journal"));
        const QString operatorsCopy = file + QStringLiteral(".making"); // the operator's own, kept
        QVERIFY(writeBytes(operatorsCopy, "the operator's copy"));
        QCOMPARE(QProcess::execute(tool, {dir.path(), ini}), 0);
        connection.open(file, QStringLiteral("other-key"));
        {
            Query operators(connection, QStringLiteral("qcx"));
            operators.addSql(QStringLiteral("select count(*) as expr1001 from zgxxb"));
            operators.open();
            // The remade database holds exactly one operator.
            QCOMPARE(operators.fieldByName(QStringLiteral("expr1001")).asInteger(), 1);
        }
        connection.close();
        // Hidden files are listed too, so a work file or journal still there would show; the
        // operator's ".making" copy stays.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{kDatabaseFileName, QStringLiteral("kbtDemo.mdb.making"), QStringLiteral("quorvi.ini")}));

        QFile::remove(file);
        // An empty file takes the database's place.
        QVERIFY(QFile(file).open(QIODevice::WriteOnly)); // an existing file, whatever it holds, is kept
        QCOMPARE(QProcess::execute(tool, {dir.path(), ini}), 0);
        // The tool still exits with 0 and leaves the file at size 0.
        QCOMPARE(QFileInfo(file).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
