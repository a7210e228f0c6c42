#include "ReportPages.h"
#include "Schema.h"
#include "db.h"
#include "rtl.h"
#include "testsupport.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

TemplateItem textItem(const QRect& rect, const QString& text)
{
    TemplateItem item;
    item.rect = rect;
    item.text = text;
    return item;
}

TemplateItem shapeItem(TemplateItem::Kind kind, const QRect& rect, int lineWidth = 3)
{
    TemplateItem item;
    item.kind = kind;
    item.rect = rect;
    item.lineWidth = lineWidth;
    return item;
}

// A template with every kind of item and every attribute away from its default somewhere.
ReportTemplate everyKind()
{
    ReportTemplate report;
    report.pageSize = QSize(2100, 1400);
    TemplateItem title = textItem(QRect(100, 50, 1900, 120), QStringLiteral("[gsbt] <&> \"标题\""));
    title.fontFamily = QStringLiteral("SimSun");
    title.fontPoints = 20.5;
    title.bold = true;
    title.alignment = Qt::AlignHCenter | Qt::AlignTop;
    report.items << title << textItem(QRect(100, 200, 600, 80), QStringLiteral("交款单位：[jkdw]"));
    report.items.last().alignment = Qt::AlignRight | Qt::AlignBottom;
    report.items << shapeItem(TemplateItem::Kind::Line, QRect(100, 300, 1900, 0), 6)
                 << shapeItem(TemplateItem::Kind::Line, QRect(700, 300, 0, 400))
                 << shapeItem(TemplateItem::Kind::Rect, QRect(100, 300, 1900, 800), 5);
    TemplateItem picture = shapeItem(TemplateItem::Kind::Image, QRect(0, 0, 2100, 1400));
    picture.image = QImage(8, 4, QImage::Format_ARGB32);
    picture.image.fill(QColor(200, 30, 30));
    picture.printable = false;
    report.items << picture;
    return report;
}

QImage paint(const ReportPage& page, double dpi, PaintTarget target)
{
    QImage image(qRound(page.size.width() / 254.0 * dpi), qRound(page.size.height() / 254.0 * dpi), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, image.rect(), target);
    return image;
}

// How many pixels of the image are not white.
int inkOf(const QImage& image)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += image.pixel(x, y) != qRgb(255, 255, 255);
    return ink;
}

// The columns of the print buffer, from a new database.
QStringList printBufferColumns()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.mdb"));
    CreateDatabase(file, QStringLiteral("k"));
    Connection connection;
    connection.open(file, QStringLiteral("k"));
    Query columns(connection, QStringLiteral("q"));
    columns.addSql(QStringLiteral("pragma table_info(wy_djb_bb)"));
    columns.open();
    QStringList names;
    for (columns.first(); !columns.eof(); columns.next())
        names << columns.fieldByName(QStringLiteral("name")).asString();
    return names;
}

}

// The form template: its file, the pages prepared from rows, and the one painter of a page.
class TestReportCore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString fileWith(const QByteArray& content)
    {
        const QString name = m_dir.filePath(QStringLiteral("t.rmf"));
        if (!writeBytes(name, content))
            qFatal("cannot write %s", qPrintable(name));
        return name;
    }

private slots:
    void initTestCase() { rtl::SetDateFormats(QStringLiteral("yyyy-MM-dd"), QStringLiteral("H:mm:ss")); }

    void fileKeepsEveryItem()
    {
        const QString name = m_dir.filePath(QStringLiteral("round.rmf"));
        writeTemplate(name, everyKind());
        QCOMPARE(readTemplate(name), everyKind());
        QVERIFY(QDir(m_dir.path()).entryList({QStringLiteral("round.rmf.*")}, QDir::Files).isEmpty());
    }

    // A save over an older file, made or cut short by a full disk that has no room for its last bytes:
    // what killed saves left beside the file goes either way; a full disk raises the system's reason
    // and leaves the older file as it was.
    void saveOverAnOlderFile_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("written") << false;
        QTest::newRow("full disk") << true;
    }
    void saveOverAnOlderFile()
    {
        QFETCH(bool, fullDisk);
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("st.rmf"));
        const WriteOverOlderFile outcome = writeOverOlderFile(name, fullDisk, [&] { writeTemplate(name, everyKind()); });
        QCOMPARE(outcome.error, fullDisk ? QStringLiteral("Cannot write file \"%1\". File too large").arg(name) : QString());
        QCOMPARE(outcome.leftovers, QStringList());
        if (fullDisk)
            QCOMPARE(readBytes(name), kOlderFile);
        else
            QCOMPARE(readTemplate(name), everyKind());
    }

    void damagedFilesNameTheirLine_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("what");
        const QByteArray head = "<?xml version=\"1.0\"?>\n<template width=\"2100\" height=\"1400\">\n";
        QTest::newRow("no XML") << QByteArray("not a template\n") << 1 << "does not start with <template>";
        QTest::newRow("other root") << QByteArray("<report width=\"1\" height=\"1\"/>") << 1 << "does not start with <template>";
        QTest::newRow("no page width") << QByteArray("<template height=\"1400\">\n</template>") << 1 << "needs the attribute \"width\"";
        QTest::newRow("unknown item") << head + "  <text x=\"0\" y=\"0\" w=\"9\" h=\"9\">a</text>\n  <circle/>\n</template>"
                                      << 4 << "<circle> is no item";
        QTest::newRow("unknown attribute") << head + "  <line x=\"0\" y=\"0\" w=\"9\" h=\"0\" colour=\"red\"/>\n</template>" << 3
                                           << "no attribute \"colour\"";
        QTest::newRow("missing position") << head + "\n  <rect x=\"0\" w=\"9\" h=\"9\"/>\n</template>" << 4
                                          << "needs the attribute \"y\"";
        QTest::newRow("negative position") << head + "  <rect x=\"-5\" y=\"0\" w=\"9\" h=\"9\"/>\n</template>" << 3 << "\"-5\" is no valid x";
        QTest::newRow("empty box") << head + "  <rect x=\"0\" y=\"0\" w=\"0\" h=\"9\"/>\n</template>" << 3 << "\"0\" is no valid w";
        QTest::newRow("bad size") << head + "  <text x=\"0\" y=\"0\" w=\"9\" h=\"9\" size=\"big\">a</text>\n</template>" << 3
                                  << "\"big\" is no valid font size";
        QTest::newRow("bad alignment") << head + "  <text x=\"0\" y=\"0\" w=\"9\" h=\"9\" align=\"middle\">a</text>\n</template>"
                                       << 3 << "\"middle\" is no valid align";
        QTest::newRow("bad print flag") << head + "  <rect x=\"0\" y=\"0\" w=\"9\" h=\"9\" print=\"false\"/>\n</template>" << 3
                                        << "print must be \"yes\" or \"no\"";
        QTest::newRow("broken picture") << head + "  <image x=\"0\" y=\"0\" w=\"9\" h=\"9\">AAAA</image>\n</template>" << 3
                                        << "no PNG picture";
        QTest::newRow("element inside a text") << head + "  <text x=\"0\" y=\"0\" w=\"9\" h=\"9\">a<b/></text>\n</template>" << 3
                                               << "Expected character data";
        QTest::newRow("cut short") << head + "  <text x=\"0\" y=\"0\" w=\"9\" h=\"9\">a</text>\n" << 4 << "Premature end of document";
    }
    void damagedFilesNameTheirLine()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, line);
        QFETCH(QString, what);
        const QString name = fileWith(content);
        try {
            readTemplate(name);
            QFAIL("the damaged file was read");
        } catch (const ETemplateError& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("The report template %1 is damaged at line %2: ").arg(name).arg(line)),
                     qPrintable(error.message()));
            QVERIFY2(error.message().contains(what), qPrintable(error.message()));
        }
    }

    void missingFileCannotBeRead()
    {
        QVERIFY_THROWS_EXCEPTION(EInOutError, readTemplate(m_dir.filePath(QStringLiteral("none.rmf"))));
    }

    void pagesFillTheFieldsOfEachRow()
    {
        ReportTemplate report;
        report.pageSize = QSize(1000, 500);
        report.items << textItem(QRect(0, 0, 500, 100), QStringLiteral("NO.[xh] [JKDW]/[unknown]/[xh]"))
                     << shapeItem(TemplateItem::Kind::Rect, QRect(0, 0, 1000, 500));
        const QList<ReportPage> pages = prepareReport(report, {{{"xh", "7"}, {"jkdw", "甲"}}, {{"xh", "8"}, {"jkdw", ""}}});
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages[0].items[0].text, QStringLiteral("NO.7 甲/[unknown]/7"));
        QCOMPARE(pages[1].items[0].text, QStringLiteral("NO.8 /[unknown]/8"));
        QCOMPARE(pages[1].items[1], report.items[1]);
        QCOMPARE(pages[0].size, report.pageSize);
        QVERIFY(prepareReport(report, {}).isEmpty());
    }

    void rowsComeFromTheDataSet()
    {
        Connection connection;
        connection.create(m_dir.filePath(QStringLiteral("rows.db")), QStringLiteral("k"));
        connection.execute("create table wy_djb_bb (xh integer, hjje real, drq datetime, jkdw text)");
        connection.execute("insert into wy_djb_bb values (1, 12.5, '2026-03-05 00:00:00', '甲'), (2, 0, null, '乙')");
        Query data(connection, QStringLiteral("qkdst"));
        data.addSql(QStringLiteral("select * from wy_djb_bb"));
        const QList<ReportRow> rows = reportRows(data); // opens the closed data set
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0], (ReportRow{{"xh", "1"}, {"hjje", "12.5"}, {"drq", "2026-03-05"}, {"jkdw", "甲"}}));
        QCOMPARE(rows[1], (ReportRow{{"xh", "2"}, {"hjje", "0"}, {"drq", ""}, {"jkdw", "乙"}}));
    }

    // Paper leaves out what does not print; the screen shows it.
    void paperLeavesOutWhatDoesNotPrint()
    {
        const ReportPage page = prepareReport(everyKind(), {{}}).first();
        const QImage screen = paint(page, 96, PaintTarget::Screen);
        const QImage paper = paint(page, 96, PaintTarget::Paper);
        const QPoint corner(2, screen.height() - 3); // only the picture covers it
        QCOMPARE(QColor(screen.pixel(corner)), QColor(200, 30, 30));
        QCOMPARE(paper.pixel(corner), qRgb(255, 255, 255));
        QVERIFY(inkOf(paper) > 0);
    }

    // The same page drawn at screen and at printer resolution lands on the same millimetres: the
    // fine rendering, brought down to the coarse one's size, shows the same ink.
    void everyResolutionShowsTheSamePage()
    {
        ReportTemplate report = readTemplate(QStringLiteral(QUORVI_SHIPPED_TEMPLATE));
        const ReportPage page = prepareReport(report, {{{"jkdw", "洞庭湖区畜牧兽医局"}, {"xh", "1024"}}}).first();
        const QImage coarse = paint(page, 96, PaintTarget::Paper).convertToFormat(QImage::Format_Grayscale8);
        const QImage fine = paint(page, 384, PaintTarget::Paper)
                                .scaled(coarse.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_Grayscale8);
        qint64 difference = 0;
        qint64 ink = 0;
        for (int y = 0; y < coarse.height(); ++y)
            for (int x = 0; x < coarse.width(); ++x) {
                difference += qAbs(coarse.pixelColor(x, y).value() - fine.pixelColor(x, y).value());
                ink += 255 - coarse.pixelColor(x, y).value();
            }
        QVERIFY2(difference < ink / 3, qPrintable(QStringLiteral("difference %1, ink %2").arg(difference).arg(ink)));
    }

    // The shipped form reads only columns of the print buffer, and the widest texts that its
    // fields get fit their boxes.
    void shippedTemplateFitsItsFields()
    {
        const ReportTemplate report = readTemplate(QStringLiteral(QUORVI_SHIPPED_TEMPLATE));
        QCOMPARE(report.pageSize, QSize(2410, 1400));
        const QStringList columns = printBufferColumns();
        QCOMPARE(columns.size(), 105);

        ReportRow widest;
        for (const QString& column : columns)
            widest.insert(column, QStringLiteral("8"));
        for (int box = 1; box <= 8; ++box)
            widest.insert(QStringLiteral("dx%1_5").arg(box), QStringLiteral("捌"));
        widest.insert(QStringLiteral("xx7_5"), QStringLiteral("￥"));
        widest.insert(QStringLiteral("gsbt"), QStringLiteral("湖南省财政厅非税收入一般缴款书"));
        widest.insert(QStringLiteral("jkdw"), QStringLiteral("湖南省洞庭湖区畜牧兽医局"));
        widest.insert(QStringLiteral("xh"), QStringLiteral("99999999"));
        widest.insert(QStringLiteral("sddh"), QStringLiteral("ABCD-20260305-01"));
        for (const char* field : {"bh1", "bh2", "bh3", "bh4", "bh5"})
            widest.insert(QLatin1String(field), QStringLiteral("行政事业性收费（工本费）"));
        for (const char* field : {"sl1", "sl2", "sl3", "sl4", "sl5", "dj1", "dj2", "dj3", "dj4", "dj5"})
            widest.insert(QLatin1String(field), QStringLiteral("123456.78"));
        for (const char* field : {"dw1", "dw2", "dw3", "dw4", "dw5"})
            widest.insert(QLatin1String(field), QStringLiteral("平方米"));
        widest.insert(QStringLiteral("bz"), QStringLiteral("请于三日内到财政局领取收据，逾期不候，特此通知各交款单位。"));
        for (const char* field : {"kj", "jz", "cn", "jsr"})
            widest.insert(QLatin1String(field), QStringLiteral("欧阳晓明"));

        static const QRegularExpression field(QStringLiteral("\\[([a-z0-9_]+)\\]"));
        for (const TemplateItem& item : report.items) {
            if (item.kind != TemplateItem::Kind::Text)
                continue;
            for (const QRegularExpressionMatch& match : field.globalMatch(item.text))
                QVERIFY2(columns.contains(match.captured(1)), qPrintable(match.captured(1)));
        }
        const ReportPage page = prepareReport(report, {widest}).first();
        QStringList cut;
        for (const TemplateItem& item : page.items) {
            if (item.kind != TemplateItem::Kind::Text)
                continue;
            const QRectF needed = QFontMetricsF(itemFont(item))
                                      .boundingRect(QRectF(item.rect), int(item.alignment) | Qt::TextWordWrap, item.text);
            if (!QRectF(item.rect).contains(needed))
                cut << QStringLiteral("\"%1\" needs %2 x %3").arg(item.text).arg(needed.width()).arg(needed.height());
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TestReportCore)
#include "tst_reportcore.moc"
