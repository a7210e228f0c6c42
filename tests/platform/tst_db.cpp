#include "db.h"
#include "errors.h"
#include "rtl.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>
#include <functional>

// A change made on a connection, which may end in an error.
using Change = std::function<void(Connection&)>;
Q_DECLARE_METATYPE(Change)

// The database file and named queries: keyed files, parameters by name, typed fields.
class TestDb : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;
    Connection m_db;

    int count(const QString& sql)
    {
        Query q(m_db, QStringLiteral("q"));
        q.addSql(sql);
        q.open();
        return q.fieldByName(QStringLiteral("expr1001")).asInteger();
    }

    static int count(Connection& db, const QString& table)
    {
        return firstColumn(db, QStringLiteral("select count(*) from ") + table).value(0).toInt();
    }

    static QStringList firstColumn(Connection& db, const QString& sql)
    {
        Query q(db, QStringLiteral("q"));
        q.addSql(sql);
        q.open();
        QStringList values;
        for (q.first(); !q.eof(); q.next())
            values << q.field(q.recNo(), 0).asString();
        return values;
    }

private slots:
    void initTestCase()
    {
        rtl::SetDateFormats(QStringLiteral("yyyy-MM-dd"), QStringLiteral("H:mm:ss"));
        m_file = m_dir.filePath(QStringLiteral("t.db"));
        m_db.create(m_file, QStringLiteral("secret"));
        m_db.execute("create table t (iid integer primary key autoincrement, name text collate nocase not null "
                     "default '', n integer, x real, d datetime)");
    }

    void openingNeedsTheFileAndTheKey()
    {
        Connection other;
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, other.open(m_dir.filePath(QStringLiteral("none.db")), QStringLiteral("secret")));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("none.db"))));
        QVERIFY(!other.connected());
        other.open(m_file, QStringLiteral("secret"));
        QVERIFY(other.connected());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, other.create(m_file, QStringLiteral("secret")));
    }

    // Neither an empty file, which SQLite would take for an empty database, nor any other file that
    // does not read as a database with the key is opened; the file stays as it was.
    void openingRefusesAFileThatIsNoDatabase_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("key");
        QByteArray noise(8192, Qt::Uninitialized);
        QRandomGenerator(20260305).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        QTest::newRow("empty file") << QByteArray() << "secret";
        QTest::newRow("plain text") << QByteArray("[Judge]\r\nss_czy=005\r\n") << "secret";
        QTest::newRow("random bytes") << noise << "secret";
        QTest::newRow("database with another key") << readBytes(m_file) << "wrong";
    }
    void openingRefusesAFileThatIsNoDatabase()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, key);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("other.db"));
        QVERIFY(writeBytes(file, bytes));
        Connection connection;
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, connection.open(file, key));
        QVERIFY(!connection.connected());
        QCOMPARE(readBytes(file), bytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("other.db")}); // no journal beside it
    }

    void fileIsEncrypted()
    {
        QFile file(m_file);
        file.open(QIODevice::ReadOnly);
        QVERIFY(!file.readAll().contains("create table"));
    }

    void parametersBindByName()
    {
        Query ins(m_db, QStringLiteral("qins"));
        ins.addSql(QStringLiteral("insert into t(name,n,x,d) "));
        ins.addSql(QStringLiteral("values(:name,:n,:x,:d)"));
        ins.setParam(QStringLiteral("name"), QStringLiteral("长沙 Co"));
        ins.setParam(QStringLiteral("n"), 7);
        ins.setParam(QStringLiteral("x"), 12.5);
        ins.setParam(QStringLiteral("d"), QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
        QCOMPARE(ins.execSql(), 1);
        ins.setParam(QStringLiteral("name"), QStringLiteral("x' or '1'='1"));
        ins.setParam(QStringLiteral("d"), QDateTime(QDate(2026, 3, 6), QTime(14, 5, 9)));
        ins.execSql();

        Query q(m_db, QStringLiteral("qcx"));
        q.addSql(QStringLiteral("select * from t where name like :name order by iid "));
        q.setParam(QStringLiteral("name"), QStringLiteral("%co%"));
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("长沙 Co"));
        QCOMPARE(q.fieldByName(QStringLiteral("n")).asString(), QStringLiteral("7"));
        QCOMPARE(q.fieldByName(QStringLiteral("x")).asString(), QStringLiteral("12.5"));
        QCOMPARE(q.fieldByName(QStringLiteral("d")).asString(), QStringLiteral("2026-03-05"));
        QCOMPARE(q.fieldByName(QStringLiteral("d")).type(), FieldType::DateTime);

        // A value never changes the statement: the quote text is stored and found as text.
        q.close();
        q.setParam(QStringLiteral("name"), QStringLiteral("x' or '1'='1"));
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.fieldByName(QStringLiteral("d")).asString(), QStringLiteral("2026-03-06 14:05:09"));
    }

    void unknownParameterOrFieldRaises()
    {
        Query q(m_db, QStringLiteral("qcx"));
        q.addSql(QStringLiteral("select * from t where iid= :iid "));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.setParam(QStringLiteral("id"), 1));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.setParam(QStringLiteral("ii"), 1)); // the start of a longer name
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.setParam(QStringLiteral("IID"), 1));
        q.setParam(QStringLiteral("iid"), 1);
        q.open();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.fieldByName(QStringLiteral("nothing")));

        // Names on later lines, at a line's end, and ones that only begin a longer name.
        Query lines(m_db, QStringLiteral("qins"));
        lines.addSql(QStringLiteral("select count(*) from t where iid in (:xx1_2, "));
        lines.addSql(QStringLiteral(" :xx2,:xx3)"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, lines.setParam(QStringLiteral("xx1"), 1));
        lines.setParam(QStringLiteral("xx1_2"), 1);
        lines.setParam(QStringLiteral("xx2"), 1);
        lines.setParam(QStringLiteral("xx3"), 1);
        lines.open();
        QCOMPARE(lines.field(0, 0).asInteger(), 1);
    }

    void aggregatesAndNulls()
    {
        QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from t where name= 'NOBODY'")), 0);
        Query q(m_db, QStringLiteral("qmax"));
        q.addSql(QStringLiteral("select max(n) as expr1001 from t where iid < 0"));
        q.open();
        QVERIFY(q.fieldByName(QStringLiteral("expr1001")).isNull());
        QCOMPARE(q.fieldByName(QStringLiteral("expr1001")).asInteger(), 0);
        QCOMPARE(q.fieldByName(QStringLiteral("expr1001")).asString(), QString());
    }

    void textComparesWithoutCase()
    {
        QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from t where name= '长沙 CO'")), 1);
    }

    void walkingRows()
    {
        Query q(m_db, QStringLiteral("q"));
        q.addSql(QStringLiteral("select iid from t order by iid "));
        q.open();
        QStringList seen;
        for (q.first(); !q.eof(); q.next())
            seen << q.fieldByName(QStringLiteral("iid")).asString();
        QCOMPARE(seen, QStringList({QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(q.recNo(), 1);
        q.close();
        QVERIFY(!q.active());
        QVERIFY(q.eof());
    }

    // Rows keep every kind of value as the database gave it, however many rows and texts of any
    // length come before: nulls, integers beyond 32 bits, doubles, long and empty texts, dates.
    void rowsKeepTheirValues()
    {
        Connection db;
        QTemporaryDir dir;
        db.create(dir.filePath(QStringLiteral("v.db")), QStringLiteral("k"));
        db.execute("create table v (iid integer primary key, name text, n integer, x real, d datetime);"
                   "with recursive k(i) as (select 1 union all select i + 1 from k where i < 3000) "
                   "insert into v select i, case i % 3 when 0 then null when 1 then '' else substr(hex(randomblob(i)), 1, i) end, "
                   "i * 4000000000, i / 8.0, printf('2026-03-%02d 00:00:00', i % 28 + 1) from k;");
        Query q(db, QStringLiteral("q"));
        q.addSql(QStringLiteral("select v.*, n + 1 as expr1001 from v order by iid"));
        q.open();
        QCOMPARE(q.recordCount(), 3000);
        QCOMPARE(q.fieldType(q.fieldIndex(QStringLiteral("expr1001"))), FieldType::Integer);
        for (int row : {0, 1, 2, 1498, 2999}) {
            const int i = row + 1;
            q.setRecNo(row);
            const Field name = q.fieldByName(QStringLiteral("name"));
            QCOMPARE(name.isNull(), i % 3 == 0);
            QCOMPARE(name.asString().size(), i % 3 == 2 ? i : 0);
            QCOMPARE(q.fieldByName(QStringLiteral("n")).value().toLongLong(), i * 4000000000LL);
            QCOMPARE(q.fieldByName(QStringLiteral("x")).asString(), rtl::FloatToStr(i / 8.0L));
            QCOMPARE(q.fieldByName(QStringLiteral("d")).asDateTime(), QDateTime(QDate(2026, 3, i % 28 + 1), QTime(0, 0), Qt::UTC));
            QCOMPARE(q.fieldByName(QStringLiteral("expr1001")).asString(), QString::number(i * 4000000000LL + 1));
        }
    }

    // A list deletes its current row from the table it reads, by that table's key, and keeps the
    // rest; the row after it becomes current, or the last row when it was the last.
    void deletingTheCurrentRow()
    {
        Connection db;
        QTemporaryDir dir;
        db.create(dir.filePath(QStringLiteral("del.db")), QStringLiteral("k"));
        db.execute("create table w (iid integer primary key autoincrement, name text);"
                   "insert into w(name) values('a'), ('b'), ('c'), ('d');");
        Query q(db, QStringLiteral("q"));
        q.addSql(QStringLiteral("select name, iid from w where name <> 'a' order by iid"));
        q.open();
        QList<int> removed;
        connect(&q, &Query::rowRemoved, this, [&removed](int row) { removed << row; });
        q.setRecNo(1);
        q.deleteCurrentRow();
        QCOMPARE(removed, QList<int>{1});
        QCOMPARE(q.recordCount(), 2);
        QCOMPARE(q.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("d"));
        q.deleteCurrentRow();
        QCOMPARE(q.recNo(), 0);
        QCOMPARE(q.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("b"));
        QCOMPARE(firstColumn(db, QStringLiteral("select name from w order by iid")), QStringList({"a", "b"}));
        q.deleteCurrentRow();
        QCOMPARE(q.recordCount(), 0);
        QVERIFY(q.eof());
        q.deleteCurrentRow(); // an empty list: nothing happens
        QCOMPARE(firstColumn(db, QStringLiteral("select name from w order by iid")), QStringList({"a"}));

        // A list that is no rows of one table with a key cannot delete.
        Query sum(db, QStringLiteral("sum"));
        sum.addSql(QStringLiteral("select count(*) from w"));
        sum.open();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, sum.deleteCurrentRow());
    }

    // A list writes changed fields of a row into its table by the row's key and keeps the row as the
    // table holds it; an expression of the list keeps its value. Appending adds a row to the table
    // and to the end of the list with its key and defaults, the current row unchanged.
    void changingAndAppendingRows()
    {
        Connection db;
        QTemporaryDir dir;
        db.create(dir.filePath(QStringLiteral("edit.db")), QStringLiteral("k"));
        db.execute("create table w (iid integer primary key autoincrement, name text not null default '',"
                   " pw text not null default '', n integer);"
                   "insert into w(name, n) values('a', 1), ('b', 2), ('c', 3);");
        Query q(db, QStringLiteral("q"));
        q.addSql(QStringLiteral("select name, n, iid, n * 10 as tens from w where name <> 'a' order by iid"));
        q.open();
        QList<int> changed;
        QList<int> appended;
        connect(&q, &Query::rowChanged, this, [&changed](int row) { changed << row; });
        connect(&q, &Query::rowAppended, this, [&appended](int row) { appended << row; });
        auto row = [&q](int r) {
            QStringList cells;
            for (int c = 0; c < q.fieldCount(); ++c)
                cells << q.field(r, c).asString();
            return cells.join(QLatin1Char('|'));
        };

        q.updateRow(0, {{QStringLiteral("NAME"), QStringLiteral("长沙")}, {QStringLiteral("n"), 7}});
        QCOMPARE(changed, QList<int>{0});
        QCOMPARE(row(0), QStringLiteral("长沙|7|2|20"));
        QCOMPARE(row(1), QStringLiteral("c|3|3|30"));
        QCOMPARE(firstColumn(db, QStringLiteral("select name || n from w order by iid")), QStringList({"a1", "长沙7", "c3"}));

        q.setRecNo(1);
        q.appendRow({{QStringLiteral("name"), QStringLiteral("d")}});
        QCOMPARE(appended, QList<int>{2});
        QCOMPARE(q.recordCount(), 3);
        QCOMPARE(q.recNo(), 1);
        QCOMPARE(row(2), QStringLiteral("d||4|"));
        QCOMPARE(firstColumn(db, QStringLiteral("select iid || name || pw || ifnull(n, '-') from w where iid = 4")),
                 QStringList{QStringLiteral("4d-")});
        q.appendRow({});
        QCOMPARE(row(3), QStringLiteral("||5|"));

        // A field that is no column of the table, or a list without one table's key: an error,
        // nothing written, the list as it was.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.updateRow(1, {{QStringLiteral("tens"), 1}}));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.appendRow({{QStringLiteral("missing"), 1}}));
        QCOMPARE(row(1), QStringLiteral("c|3|3|30"));
        QCOMPARE(count(db, QStringLiteral("w")), 5);
        Query sum(db, QStringLiteral("sum"));
        sum.addSql(QStringLiteral("select count(*) as name from w"));
        sum.open();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, sum.updateRow(0, {{QStringLiteral("name"), 1}}));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, sum.appendRow({}));

        // A failed write (a null where the table takes none) leaves the row as it was.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.updateRow(0, {{QStringLiteral("name"), QVariant()}}));
        QCOMPARE(row(0), QStringLiteral("长沙|7|2|20"));

        // An empty list gets its first row as the current one.
        Query none(db, QStringLiteral("none"));
        none.addSql(QStringLiteral("select * from w where iid > 100"));
        none.open();
        none.appendRow({{QStringLiteral("name"), QStringLiteral("e")}});
        QCOMPARE(none.recNo(), 0);
        QCOMPARE(none.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("e"));
    }

    void failedStatementRaises()
    {
        Query q(m_db, QStringLiteral("q"));
        q.addSql(QStringLiteral("select * from missing_table"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.open());
        QVERIFY(!q.active());
    }

    void changeEndedWithoutCommitIsUndone_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("failing statement") << Change([](Connection& db) {
            db.transaction([&] {
                db.execute("delete from t");
                db.execute("insert into nowhere values(1)");
            });
        });
        QTest::newRow("error of the caller") << Change([](Connection& db) {
            db.transaction([&] {
                db.execute("delete from t");
                throw EConvertError(QStringLiteral("'x' is not a valid integer value"));
            });
        });
        QTest::newRow("left without commit") << Change([](Connection& db) {
            Transaction change(db);
            db.execute("delete from t");
        });
    }
    void changeEndedWithoutCommitIsUndone()
    {
        QFETCH(Change, change);
        const QString rows = QStringLiteral("select count(*) as expr1001 from t");
        const int before = count(rows);
        QVERIFY(before > 0);
        try {
            change(m_db);
        } catch (const Exception&) {
        }
        QVERIFY(!m_db.inTransaction());
        QCOMPARE(count(rows), before);
        m_db.transaction([&] { m_db.execute("update t set n = n"); }); // the next change goes through
    }

    // Another connection in the middle of a read keeps the file from being written: the commit fails
    // with the database's error, and the change is undone so that the connection goes on as before.
    void failedCommitLeavesTheConnectionReady()
    {
        const QString file = m_dir.filePath(QStringLiteral("shared.db"));
        Connection writer;
        writer.create(file, QStringLiteral("secret"));
        writer.execute("create table r (name text)");
        writer.setBusyTimeout(0); // fail at once instead of waiting for the reader
        {
            Connection reader;
            reader.open(file, QStringLiteral("secret"));
            reader.execute("begin transaction");
            reader.execute("select count(*) from r"); // holds its read lock until its transaction ends
            try {
                writer.transaction([&] { writer.execute("insert into r values('refused')"); });
                QFAIL("the commit went through while the other connection was reading");
            } catch (const EDatabaseError& error) {
                QCOMPARE(error.message(), QStringLiteral("database is locked"));
            }
            QVERIFY(!writer.inTransaction());
        }
        writer.transaction([&] { writer.execute("insert into r values('changed')"); });
        writer.execute("insert into r values('plain')");
        writer.close();
        writer.open(file, QStringLiteral("secret"));
        QCOMPARE(firstColumn(writer, QStringLiteral("select name from r order by rowid")),
                 QStringList({QStringLiteral("changed"), QStringLiteral("plain")}));
    }
};

QTEST_GUILESS_MAIN(TestDb)
#include "tst_db.moc"
