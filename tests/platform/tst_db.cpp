#include "db.h"
#include "errors.h"
#include "rtl.h"

#include <QTemporaryDir>
#include <QtTest>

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
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, other.open(m_file, QStringLiteral("wrong")));
        QVERIFY(!other.connected());
        other.open(m_file, QStringLiteral("secret"));
        QVERIFY(other.connected());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, other.create(m_file, QStringLiteral("secret")));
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
        q.setParam(QStringLiteral("iid"), 1);
        q.open();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.fieldByName(QStringLiteral("nothing")));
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

    void failedStatementRaisesAndTransactionRollsBack()
    {
        Query q(m_db, QStringLiteral("q"));
        q.addSql(QStringLiteral("select * from missing_table"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.open());
        QVERIFY(!q.active());

        const int before = count(QStringLiteral("select count(*) as expr1001 from t"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, m_db.transaction([&] {
            m_db.execute("delete from t");
            m_db.execute("insert into nowhere values(1)");
        }));
        QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from t")), before);
    }
};

QTEST_GUILESS_MAIN(TestDb)
#include "tst_db.moc"
