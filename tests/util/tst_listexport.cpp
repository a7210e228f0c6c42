#include "SaveGridAsXls.h"
#include "datagrid.h"
#include "db.h"
#include "errors.h"
#include "querymodel.h"
#include "rtl.h"
#include "shell.h"
#include "testsupport.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

struct Record
{
    quint16 id;
    QByteArray payload;
};

// The records of a worksheet file from its first byte on.
QList<Record> recordsOf(const QByteArray& bytes, qsizetype from = 0)
{
    QList<Record> records;
    for (qsizetype at = from; at + 4 <= bytes.size();) {
        const quint16 id = qFromLittleEndian<quint16>(bytes.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(bytes.constData() + at + 2);
        records.append({id, bytes.mid(at + 4, length)});
        at += 4 + length;
    }
    return records;
}

quint16 word(const QByteArray& payload, int at) { return qFromLittleEndian<quint16>(payload.constData() + at); }

// A cell record as "kind row,column value", its three attribute bytes checked to be zero.
QString cellText(const Record& record)
{
    const QString place = QStringLiteral("%1,%2").arg(word(record.payload, 0)).arg(word(record.payload, 2));
    if (record.payload.mid(4, 3) != QByteArray(3, '\0'))
        return QStringLiteral("attributes changed at ") + place;
    switch (record.id) {
    case 0x0002: return QStringLiteral("INTEGER %1 %2").arg(place).arg(word(record.payload, 7));
    case 0x0003: return QStringLiteral("NUMBER %1 %2").arg(place).arg(qFromLittleEndian<double>(record.payload.constData() + 7));
    case 0x0004: return QStringLiteral("LABEL %1 %2").arg(place, QString::fromLocal8Bit(record.payload.mid(8).toHex()));
    default: return QStringLiteral("record %1").arg(record.id, 4, 16, QLatin1Char('0'));
    }
}

// A text as the LABEL record's hexadecimal GBK bytes, as cellText shows them.
QString gbkHex(const char* utf8)
{
    const QByteArray bytes = QStringEncoder("GBK")(QString::fromUtf8(utf8));
    return QString::fromLatin1(bytes.toHex());
}

}

// The list export: what the grid lists, written as a worksheet file through the save dialog.
class TestListExport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    Connection m_db;
    std::unique_ptr<Query> m_list;
    std::unique_ptr<QueryModel> m_model;
    std::unique_ptr<DataGrid> m_grid;
    int m_run = 0;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    void open(const QString& select)
    {
        m_list->setSql(select);
        m_list->open();
    }

private slots:
    void initTestCase() { rtl::SetDateFormats(QStringLiteral("yyyy-MM-dd"), QStringLiteral("H:mm:ss")); }

    void init()
    {
        m_db.create(path(QStringLiteral("e%1.db").arg(++m_run)), QStringLiteral("k"));
        m_db.execute("create table t (iid integer primary key autoincrement, name text, n integer, x real, d datetime, note text);"
                     "insert into t(name, n, x, d, note) values"
                     " ('长沙市财政局', 7, 12.5, '2026-03-05 00:00:00', 'a'),"
                     " (null, null, null, '2026-03-06 14:05:09', ''),"
                     " ('x', 70000, -0.125, null, 'c'), ('y', -1, 1e20, null, 'd');");
        m_list = std::make_unique<Query>(m_db, QStringLiteral("list"));
        m_model = std::make_unique<QueryModel>(*m_list);
        m_model->setColumns({{QStringLiteral("name"), QStringLiteral("交款单位")},
                             {QStringLiteral("n"), QStringLiteral("自动编号")},
                             {QStringLiteral("x"), QStringLiteral("合计金额")},
                             {QStringLiteral("note"), QStringLiteral("备注")},
                             {QStringLiteral("d"), QStringLiteral("交款日期")},
                             {QStringLiteral("missing"), QStringLiteral("没有")}});
        m_grid = std::make_unique<DataGrid>(nullptr);
        m_grid->setQueryModel(m_model.get());
        m_grid->setColumnHidden(3, true);
        open(QStringLiteral("select * from t order by iid"));
    }

    void cleanup()
    {
        m_grid.reset();
        m_model.reset();
        m_list.reset();
        m_db.close();
    }

    // The file: the writer's start, the added FORMAT record, the titles of the visible columns, then
    // each record's cells by the kind of their fields, and EOF. Hidden columns and fields that the
    // list lacks write nothing.
    void fileLayout()
    {
        shell::Script script;
        const QString fileName = path(QStringLiteral("list.xls"));
        script.answerFileName(fileName);
        m_list->setRecNo(2);
        SaveGridAsXls(*m_list, m_grid.get());
        QCOMPARE(script.fileDialogs(), QStringList{QStringLiteral("Excel files (*.xls) | *.xls")});
        QCOMPARE(script.texts(), QStringList{QStringLiteral("数据导出完毕！")});
        QCOMPARE(script.openedFolders(), QStringList{m_dir.path() + QLatin1Char('/')});
        QCOMPARE(m_list->recNo(), 0);

        const QByteArray bytes = readBytes(fileName);
        const QList<Record> records = recordsOf(bytes, 387);
        QCOMPARE(hexBytes(bytes.mid(387, 24)), hexBytes(QByteArray::fromHex("1e00140013") + "yyyy-mm-dd hh:mm:ss"));
        QCOMPARE(hexBytes(bytes.right(4)), QByteArray("0A 00 00 00"));
        QStringList cells;
        for (qsizetype i = 1; i + 1 < records.size(); ++i)
            cells << cellText(records[i]);
        const QStringList expected{
            "LABEL 0,0 " + gbkHex("交款单位"), "LABEL 0,1 " + gbkHex("自动编号"), "LABEL 0,2 " + gbkHex("合计金额"),
            "LABEL 0,4 " + gbkHex("交款日期"), "LABEL 0,5 " + gbkHex("没有"),
            "LABEL 1,0 " + gbkHex("长沙市财政局"), "INTEGER 1,1 7", "NUMBER 1,2 12.5", "LABEL 1,4 " + gbkHex("2026-03-05"),
            "LABEL 2,0 ", "INTEGER 2,1 0", "NUMBER 2,2 0", "LABEL 2,4 " + gbkHex("2026-03-06 14:05:09"),
            "LABEL 3,0 78", "NUMBER 3,1 70000", "NUMBER 3,2 -0.125", "LABEL 3,4 ",
            "LABEL 4,0 79", "NUMBER 4,1 -1", "NUMBER 4,2 1e+20", "LABEL 4,4 ",
        };
        QCOMPARE(cells, expected);
        QCOMPARE(records.last().id, quint16(0x000A));
    }

    // A spreadsheet reader finds the titles, the Chinese texts, the numbers and the dates.
    void readerSeesTheList()
    {
        shell::Script script;
        const QString fileName = path(QStringLiteral("reader.xls"));
        script.answerFileName(fileName);
        m_grid->setColumnHidden(3, false);
        open(QStringLiteral("select * from t where iid = 1"));
        SaveGridAsXls(*m_list, m_grid.get());
        QJsonArray cells;
        QString error;
        QVERIFY2(readWithXlrd(fileName, cells, error), qPrintable(error));
        const QJsonArray expected{
            QJsonArray{0, 0, 1, "交款单位"}, QJsonArray{0, 1, 1, "自动编号"}, QJsonArray{0, 2, 1, "合计金额"},
            QJsonArray{0, 3, 1, "备注"},     QJsonArray{0, 4, 1, "交款日期"}, QJsonArray{0, 5, 1, "没有"},
            QJsonArray{1, 0, 1, "长沙市财政局"}, QJsonArray{1, 1, 2, 7},     QJsonArray{1, 2, 2, 12.5},
            QJsonArray{1, 3, 1, "a"},        QJsonArray{1, 4, 1, "2026-03-05"},
        };
        QCOMPARE(cells, expected);
    }

    // Nothing is asked or written for a closed or empty list, and nothing after Cancel.
    void nothingToExport()
    {
        shell::Script script;
        const QStringList files = QDir(m_dir.path()).entryList(QDir::Files);
        open(QStringLiteral("select * from t where iid < 0"));
        SaveGridAsXls(*m_list, m_grid.get());
        m_list->close();
        SaveGridAsXls(*m_list, m_grid.get());
        QCOMPARE(script.fileDialogs().size(), 0);
        open(QStringLiteral("select * from t"));
        SaveGridAsXls(*m_list, m_grid.get()); // cancelled: the dialog gives no name
        QCOMPARE(script.fileDialogs().size(), 1);
        QCOMPARE(script.boxes().size(), 0);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), files);
    }

    // More records than a worksheet's rows are refused before anything is asked or written.
    void tooManyRecords()
    {
        m_db.execute("with recursive k(i) as (select 1 union all select i + 1 from k where i < 65532) "
                     "insert into t(name) select 'r' from k;");
        shell::Script script;
        open(QStringLiteral("select * from t"));
        QCOMPARE(m_list->recordCount(), 65536);
        SaveGridAsXls(*m_list, m_grid.get());
        QCOMPARE(script.fileDialogs().size(), 0);
        QCOMPARE(script.texts().size(), 1);
        QVERIFY2(script.texts().first().contains(QStringLiteral("65536")), qPrintable(script.texts().first()));

        // One record fewer fits: the last row is 65535.
        m_db.execute("delete from t where iid = 1");
        open(QStringLiteral("select * from t"));
        script.answerFileName(path(QStringLiteral("full.xls")));
        SaveGridAsXls(*m_list, m_grid.get());
        const QList<Record> records = recordsOf(readBytes(path(QStringLiteral("full.xls"))));
        QCOMPARE(word(records[records.size() - 2].payload, 0), quint16(65535));
    }

    // A file that cannot be made or written is reported with its name and the reason; then no
    // closing message, no folder, and an older file of that name stays as it was.
    void unwritableFile()
    {
        shell::Script script;
        const QString noFolder = path(QStringLiteral("no/such/folder/list.xls"));
        script.answerFileName(noFolder);
        QVERIFY_THROWS_EXCEPTION(EInOutError, SaveGridAsXls(*m_list, m_grid.get()));

        const QString fileName = path(QStringLiteral("old.xls"));
        QVERIFY(writeBytes(fileName, "old bytes"));
        script.answerFileName(fileName);
        try {
            FileSizeLimit full(300);
            SaveGridAsXls(*m_list, m_grid.get());
            QFAIL(qPrintable(QStringLiteral("the export reported a file that could not be written as done: %1, %2 bytes").arg(script.texts().join(',')).arg(readBytes(fileName).size())));
        } catch (const EInOutError& error) {
            QCOMPARE(error.message(), QStringLiteral("Cannot write file \"%1\". File too large").arg(fileName));
        }
        QCOMPARE(readBytes(fileName), QByteArray("old bytes"));
        QCOMPARE(script.boxes().size(), 0);
        QCOMPARE(script.openedFolders().size(), 0);
        QCOMPARE(m_list->recNo(), 0);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }
};

QTEST_MAIN(TestListExport)
#include "tst_listexport.moc"
