/*
 * Tests the report-template layer from file to page: reading and writing template files with their
 * bounds and line-numbered errors, filling bracketed fields from rows or a data set, painting a
 * page for screen or paper, fitting text to its box, searching across pages and mending PDF text
 * maps. The helpers in the anonymous namespace build items, templates and pages. They also paint a
 * page into an image sized from its tenths of millimetres and measure ink or ruled cells. The test
 * class keeps one temporary directory for the run, and fileWith writes every ad-hoc file to the
 * same name in it, so each call replaces the last. initTestCase sets the date formats that the
 * data-set test depends on.
 */
#include "PageSearch.h"
#include "PdfTextMap.h"
#include "ReportPages.h"
#include "Schema.h"
#include "db.h"
#include "rtl.h"
#include "testsupport.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a text item with only its box and text set; every other attribute keeps the TemplateItem
// default, so callers change fonts or alignment afterwards.
TemplateItem textItem(const QRect& rect, const QString& text)
{
    TemplateItem item;
    item.rect = rect;
    item.text = text;
    return item;
}

// Builds a line, rectangle or image item; lineWidth defaults to 3 and is in the same units as the
// rect. A Line whose width is 0 runs vertically and one whose height is 0 runs horizontally, as
// cellAround reads them.
TemplateItem shapeItem(TemplateItem::Kind kind, const QRect& rect, int lineWidth = 3)
{
    TemplateItem item;
    item.kind = kind;
    item.rect = rect;
    item.lineWidth = lineWidth;
    return item;
}

// Pages of text items, one list of texts per page, each after a line item that the find passes over.
QList<ReportPage> textPages(const QList<QStringList>& texts)
{
    QList<ReportPage> pages;
    for (const QStringList& page : texts) {
        // Index 0 of each page is a line, so the first text sits at item 1 and the second at item
        // 2; for example, page 1's second text is PagePlace{1, 2}.
        QList<TemplateItem> items{shapeItem(TemplateItem::Kind::Line, QRect(0, 0, 100, 0))};
        for (const QString& text : page)
            items << textItem(QRect(100, 100, 500, 100), text);
        // Every page has the same 2100 x 1400 size and every text has the same box, so only the
        // text tells the items apart.
        pages << ReportPage(QSize(2100, 1400), items);
    }
    return pages;
}

// A template with every kind of item and every attribute away from its default somewhere.
ReportTemplate everyKind()
{
    ReportTemplate report;
    report.pageSize = QSize(2100, 1400);
    // The brackets, markup characters, quotes and non-Latin text check that the file keeps them
    // exactly.
    TemplateItem title = textItem(QRect(100, 50, 1900, 120), QStringLiteral("[gsbt] <&> \"标题\""));
    title.fontFamily = QStringLiteral("SimSun");
    // A fractional size and bold check that font attributes survive the round trip without
    // rounding.
    title.fontPoints = 20.5;
    title.bold = true;
    title.alignment = Qt::AlignHCenter | Qt::AlignTop;
    report.items << title << textItem(QRect(100, 200, 600, 80), QStringLiteral("交款单位：[jkdw]"));
    // last() is the second text just appended, so it gets the right-bottom alignment while the
    // title keeps centre-top.
    report.items.last().alignment = Qt::AlignRight | Qt::AlignBottom;
    // Items 2 to 4: a horizontal line of width 6, a vertical line of the default width 3, and a
    // rectangle of width 5; the data of templateThatWouldNotOpenIsNotSaved moves items[2], the
    // horizontal line.
    report.items << shapeItem(TemplateItem::Kind::Line, QRect(100, 300, 1900, 0), 6)
                 << shapeItem(TemplateItem::Kind::Line, QRect(700, 300, 0, 400))
                 << shapeItem(TemplateItem::Kind::Rect, QRect(100, 300, 1900, 800), 5);
    // The picture covers the whole page and comes last, so it is drawn over everything; being
    // unprintable, it shows only on screen.
    TemplateItem picture = shapeItem(TemplateItem::Kind::Image, QRect(0, 0, 2100, 1400));
    picture.image = QImage(8, 4, QImage::Format_ARGB32);
    picture.image.fill(QColor(200, 30, 30));
    picture.printable = false;
    report.items << picture;
    return report;
}

QImage paint(const ReportPage& page, double dpi, PaintTarget target)
{
    // Page units are tenths of a millimetre, 254 to the inch, so a 2100 x 1400 page at 96 dpi
    // becomes qRound(793.7) x qRound(529.1) = 794 x 529 pixels.
    QImage image(qRound(page.size().width() / 254.0 * dpi), qRound(page.size().height() / 254.0 * dpi), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The target rect is the whole image, so the page is scaled to fill it exactly.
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

// An image item with a picture of that size in one colour, which its PNG packs into a few kilobytes.
QByteArray picture(const QSize& size)
{
    // A mono image filled with one index compresses to a small PNG however large it is, so the
    // budget test can use tens of millions of pixels without a large file.
    QImage image(size, QImage::Format_Mono);
    image.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The box is only 9 x 9, so in the budget test only the pictures' own sizes can add up past
    // the limit.
    return "  <image x=\"0\" y=\"0\" w=\"9\" h=\"9\">" + png.toBase64() + "</image>\n";
}

// Where the text lands when drawn into its box as fitted.
QRectF drawnRect(const TemplateItem& item, const TextFit& fit)
{
    // QFontMetricsF::boundingRect lays the text out in the item's box with the fit's flags, word
    // wrap included, and returns the area it covers, which may spill past the box.
    return QFontMetricsF(fit.font).boundingRect(QRectF(item.rect), fit.flags, item.text);
}

// The cell of the form's ruling around a point: the nearest lines and rectangle sides on each side
// of it that pass it, or the page's edges where none does.
QRectF cellAround(const ReportTemplate& report, const QPoint& point)
{
    // Starts with the whole page; each ruling edge that spans the point pulls the nearer side
    // inwards, and qMax/qMin keep the closest edge when several qualify.
    double left = 0, top = 0, right = report.pageSize.width(), bottom = report.pageSize.height();
    const auto vertical = [&](int x, int from, int to) {
        if (point.y() >= from && point.y() <= to)
            (x <= point.x() ? left = qMax<double>(left, x) : right = qMin<double>(right, x));
    };
    const auto horizontal = [&](int y, int from, int to) {
        if (point.x() >= from && point.x() <= to)
            (y <= point.y() ? top = qMax<double>(top, y) : bottom = qMin<double>(bottom, y));
    };
    // For everyKind and the point (400, 500), the rectangle gives left 100, right 2000, top 300
    // and bottom 1100. The vertical line at x 700, spanning 300 to 700, then pulls right in to
    // 700, giving the cell (100, 300, 600 x 800).
    for (const TemplateItem& item : report.items) {
        const QRect& r = item.rect;
        const int x2 = r.x() + r.width();
        const int y2 = r.y() + r.height();
        // Every side of a rectangle counts as a ruling line over its own span.
        if (item.kind == TemplateItem::Kind::Rect) {
            vertical(r.x(), r.y(), y2);
            vertical(x2, r.y(), y2);
            horizontal(r.y(), r.x(), x2);
            horizontal(y2, r.x(), x2);
        } else if (item.kind == TemplateItem::Kind::Line && r.width() == 0) {
            vertical(r.x(), r.y(), y2);
        } else if (item.kind == TemplateItem::Kind::Line && r.height() == 0) {
            horizontal(r.y(), r.x(), x2);
        }
    }
    return QRectF(left, top, right - left, bottom - top);
}

// The columns of the print buffer, from a new database.
QStringList printBufferColumns()
{
    // The directory and its database are removed when the function returns; only the column names
    // are kept.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.mdb"));
    // A newly created database gives the table as created from scratch, apart from any test data.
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

    // Every call writes to the same t.rmf, replacing the previous content, so a test reads each
    // file before writing the next one. A write failure ends the whole run through qFatal rather
    // than failing one test.
    QString fileWith(const QByteArray& content)
    {
        const QString name = m_dir.filePath(QStringLiteral("t.rmf"));
        if (!writeBytes(name, content))
            qFatal("cannot write %s", qPrintable(name));
        return name;
    }

private slots:
    // reportRows formats date-time values with these formats, so rowsComeFromTheDataSet expects
    // dates as yyyy-MM-dd.
    void initTestCase() { rtl::SetDateFormats(QStringLiteral("yyyy-MM-dd"), QStringLiteral("H:mm:ss")); }

    void fileKeepsEveryItem()
    {
        // A round trip through writeTemplate and readTemplate must give an equal template, which
        // covers each field that everyKind sets away from its default.
        const QString name = m_dir.filePath(QStringLiteral("round.rmf"));
        writeTemplate(name, everyKind());
        QCOMPARE(readTemplate(name), everyKind());
        // No file named round.rmf with a further suffix may remain beside it after a successful
        // save.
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
        // writeOverOlderFile, from the test support, runs the save over a file holding kOlderFile,
        // optionally on a disk that runs out of room, and returns the error text and any leftover
        // files.
        const WriteOverOlderFile outcome = writeOverOlderFile(name, fullDisk, [&] { writeTemplate(name, everyKind()); });
        QCOMPARE(outcome.error, fullDisk ? QStringLiteral("Cannot write file \"%1\". File too large").arg(name) : QString());
        QCOMPARE(outcome.leftovers, QStringList());
        // A failed save must leave the older bytes intact; a finished one must read back as the
        // saved template.
        if (fullDisk)
            QCOMPARE(readBytes(name), kOlderFile);
        else
            QCOMPARE(readTemplate(name), everyKind());
    }

    // A template that could not be read back is not written, and an older file stays as it was.
    void templateThatWouldNotOpenIsNotSaved_data()
    {
        QTest::addColumn<ReportTemplate>("report");
        QTest::addColumn<QString>("what");
        ReportTemplate farRight = everyKind(); // a page of 210 x 140 mm
        // The first item is the title text, so the error names it by its text rather than its
        // position.
        farRight.items.first().rect = QRect(11551, 0, 9, 9);
        QTest::newRow("far right of the page") << farRight << "文本“[gsbt] <&> \"标题\"”远在页面之外";
        ReportTemplate farBelow = everyKind();
        // Index 2 is the horizontal line; a line is named by its kind and top-left corner.
        farBelow.items[2].rect = QRect(0, 7701, 9, 0);
        QTest::newRow("far below the page") << farBelow << "直线（左 0，上 7701）远在页面之外";
        ReportTemplate crowded = everyKind();
        // 100,001 items, one more than the 100,000 that templateBounds shows still read.
        crowded.items = QList<TemplateItem>(100'001, textItem(QRect(0, 0, 9, 9), QStringLiteral("[xh]")));
        QTest::newRow("more items than a template holds") << crowded << "项目超过 100000 个";
        ReportTemplate large = everyKind();
        // A text of 64 Mi characters alone makes the written file larger than 64 MB, so the save
        // refuses it.
        large.items.first().text = QString(64 * 1024 * 1024, QLatin1Char('x'));
        QTest::newRow("larger than a template file holds") << large << "文件超过 64 MB";
    }
    void templateThatWouldNotOpenIsNotSaved()
    {
        QFETCH(ReportTemplate, report);
        QFETCH(QString, what);
        // The target first holds kOlderFile so the test can check that a refused save leaves it
        // untouched.
        const QString name = fileWith(kOlderFile);
        try {
            writeTemplate(name, report);
            QFAIL("the template was saved");
        } catch (const ETemplateError& error) {
            QCOMPARE(error.message(), QStringLiteral("报表模板 %1 不能保存：%2").arg(name, what));
        }
        QCOMPARE(readBytes(name), kOlderFile);
    }

    void damagedFilesNameTheirLine_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("what");
        const QByteArray head = "<?xml version=\"1.0\"?>\n<template width=\"2100\" height=\"1400\">\n";
        QTest::newRow("no XML") << QByteArray("not a template\n") << 1 << "文件不以 <template> 开头";
        QTest::newRow("other root") << QByteArray("<report width=\"1\" height=\"1\"/>") << 1 << "文件不以 <template> 开头";
        QTest::newRow("no page width") << QByteArray("<template height=\"1400\">\n</template>") << 1 << "<template> 缺少属性“width”";
        QTest::newRow("unknown item") << head + "  <text x=\"0\" y=\"0\" w=\"9\" h=\"9\">a</text>\n  <circle/>\n</template>"
                                      << 4 << "<circle> 不是模板的项目";
        QTest::newRow("unknown attribute") << head + "  <line x=\"0\" y=\"0\" w=\"9\" h=\"0\" colour=\"red\"/>\n</template>" << 3
                                           << "<line> 没有属性“colour”";
        QTest::newRow("missing position") << head + "\n  <rect x=\"0\" w=\"9\" h=\"9\"/>\n</template>" << 4
                                          << "<rect> 缺少属性“y”";
        // Positions must not be negative and sizes must be positive, while a line may have a
        // height of 0, as the crowded lines further down show.
        QTest::newRow("negative position") << head + "  <rect x=\"-5\" y=\"0\" w=\"9\" h=\"9\"/>\n</template>" << 3 << "x 的值“-5”无效";
        QTest::newRow("empty box") << head + "  <rect x=\"0\" y=\"0\" w=\"0\" h=\"9\"/>\n</template>" << 3 << "w 的值“0”无效";
        QTest::newRow("bad size") << head + "  <text x=\"0\" y=\"0\" w=\"9\" h=\"9\" size=\"big\">a</text>\n</template>" << 3
                                  << "字号“big”无效";
        QTest::newRow("bad alignment") << head + "  <text x=\"0\" y=\"0\" w=\"9\" h=\"9\" align=\"middle\">a</text>\n</template>"
                                       << 3 << "align 的值“middle”无效";
        // The print flag takes only yes or no, so a common boolean spelling is rejected.
        QTest::newRow("bad print flag") << head + "  <rect x=\"0\" y=\"0\" w=\"9\" h=\"9\" print=\"false\"/>\n</template>" << 3
                                        << "print 的值只能是“yes”或“no”，不是“false”";
        // Base64 that decodes to bytes that are not a PNG is rejected.
        QTest::newRow("broken picture") << head + "  <image x=\"0\" y=\"0\" w=\"9\" h=\"9\">AAAA</image>\n</template>" << 3
                                        << "图片不是 PNG 图像";
        QTest::newRow("element inside a text") << head + "  <text x=\"0\" y=\"0\" w=\"9\" h=\"9\">a<b/></text>\n</template>" << 3
                                               << "文字中含有元素";
        QTest::newRow("cut short") << head + "  <text x=\"0\" y=\"0\" w=\"9\" h=\"9\">a</text>\n" << 4 << "文件不完整";
        // nan and inf parse as floating-point numbers but are still rejected as font sizes.
        QTest::newRow("size not a number") << head + "  <text x=\"0\" y=\"0\" w=\"9\" h=\"9\" size=\"nan\">a</text>\n</template>"
                                           << 3 << "字号“nan”无效";
        QTest::newRow("size infinite") << head + "  <text x=\"0\" y=\"0\" w=\"9\" h=\"9\" size=\"inf\">a</text>\n</template>" << 3
                                       << "字号“inf”无效";
        // Page sizes are in tenths of a millimetre and must lie between 10 mm and 2 m: 2147483647
        // is 214748364.7 mm, 50 is 5 mm and 30000 is 3000 mm.
        QTest::newRow("largest page") << QByteArray("<template width=\"2147483647\" height=\"1400\">\n</template>") << 1
                                      << "页面宽度 214748364.7 毫米不在 10 毫米至 2 米之间";
        QTest::newRow("page of 5 mm") << QByteArray("<template width=\"2100\" height=\"50\">\n</template>") << 1
                                      << "页面高度 5 毫米不在 10 毫米至 2 米之间";
        QTest::newRow("page of 3 m") << QByteArray("<template width=\"30000\" height=\"1400\">\n</template>") << 1
                                     << "页面宽度 3000 毫米不在 10 毫米至 2 米之间";
        QTest::newRow("item far right of the page") << head + "  <rect x=\"11551\" y=\"0\" w=\"9\" h=\"9\"/>\n</template>" << 3
                                                    << "矩形（左 11551，上 0）远在页面之外";
        QTest::newRow("item far below the page") << head + "  <line x=\"0\" y=\"7701\" w=\"9\" h=\"0\"/>\n</template>" << 3
                                                 << "直线（左 0，上 7701）远在页面之外";
        QTest::newRow("text far off the page, named by its text")
            << head + "\n  <text x=\"0\" y=\"7701\" w=\"9\" h=\"9\">[jkdw]\n</text>\n</template>" << 4
            << "文本“[jkdw]\n”远在页面之外";
        // The name is cut after its first 20 characters, brackets and letters included, and ends
        // with an ellipsis.
        QTest::newRow("long text named by its first characters")
            << head + "  <text x=\"99999\" y=\"0\" w=\"9\" h=\"9\">交款单位：[jkdw]，手工单号：[sddh]</text>\n</template>" << 3
            << "文本“交款单位：[jkdw]，手工单号：[sd…”远在页面之外";
        QByteArray crowded = head;
        for (int item = 0; item < 300'000; ++item)
            crowded += "  <line x=\"0\" y=\"0\" w=\"9\" h=\"0\"/>\n";
        QTest::newRow("300,000 items") << crowded + "</template>" << 100'003 << "项目超过 100000 个";
        // 2147483000 + 1000 passes the largest 32-bit int, 2147483647, so the item's right edge
        // cannot be represented.
        QTest::newRow("item beyond numbers") << head + "  <text x=\"2147483000\" y=\"0\" w=\"1000\" h=\"9\">a</text>\n</template>"
                                             << 3 << "项目的位置超出范围";
        QTest::newRow("pictures beyond the budget") << head + picture(QSize(6000, 5000)) + picture(QSize(6000, 5001))
                                                           + picture(QSize(6000, 5002)) + picture(QSize(2000, 5001))
                                                           + "</template>"
                                                    << 6 << "图片合计超过 1 亿像素";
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
            // Only the prefix and a fragment are checked, so the message may carry detail after
            // the reason.
            QVERIFY2(error.message().startsWith(QStringLiteral("报表模板 %1 已损坏（第 %2 行）：").arg(name).arg(line)),
                     qPrintable(error.message()));
            QVERIFY2(error.message().contains(what), qPrintable(error.message()));
        }
    }

    // The most items a template holds read; a file over 64 MB is refused before it is parsed.
    void templateBounds()
    {
        // Exactly 100,000 items, the most allowed, must still read.
        QByteArray largest = "<template width=\"2100\" height=\"1400\">\n";
        for (int item = 0; item < 100'000; ++item)
            largest += "<rect x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>\n";
        QCOMPARE(readTemplate(fileWith(largest + "</template>")).items.size(), 100'000);

        // Rewrites t.rmf with the same content; resize then grows it one byte past 64 MiB.
        const QString name = fileWith(largest + "</template>");
        QFile file(name);
        QVERIFY(file.resize(64 * 1024 * 1024 + 1)); // the rest of it left as a hole
        try {
            readTemplate(name);
            QFAIL("a file over 64 MB was read");
        } catch (const ETemplateError& error) {
            QCOMPARE(error.message(), QStringLiteral("报表模板 %1 已损坏（第 1 行）：文件超过 64 MB").arg(name));
        }
    }

    void missingFileCannotBeRead()
    {
        // A missing file raises EInOutError, not ETemplateError.
        QVERIFY_THROWS_EXCEPTION(EInOutError, readTemplate(m_dir.filePath(QStringLiteral("none.rmf"))));
    }

    void pagesFillTheFieldsOfEachRow()
    {
        ReportTemplate report;
        report.pageSize = QSize(1000, 500);
        // [JKDW] in capitals still takes the row's jkdw value, [unknown] has no value and stays as
        // written, and [xh] is filled at each of its places.
        report.items << textItem(QRect(0, 0, 500, 100), QStringLiteral("NO.[xh] [JKDW]/[unknown]/[xh]"))
                     << shapeItem(TemplateItem::Kind::Rect, QRect(0, 0, 1000, 500));
        // Two rows give two pages; the second row's empty jkdw replaces its field with nothing.
        const QList<ReportPage> pages = prepareReport(report, {{{"xh", "7"}, {"jkdw", "甲"}}, {{"xh", "8"}, {"jkdw", ""}}});
        // The pages draw the template's own items; none holds a copy of the form.
        QVERIFY(pages[0].sharesItemsWith(report.items));
        QVERIFY(pages[1].sharesItemsWith(report.items));
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages[0].text(0), QStringLiteral("NO.7 甲/[unknown]/7"));
        QCOMPARE(pages[1].text(0), QStringLiteral("NO.8 /[unknown]/8"));
        // Non-text items come through unchanged.
        QCOMPARE(pages[1].item(1), report.items[1]);
        QCOMPARE(pages[0].size(), report.pageSize);

        // No rows give no pages.
        QVERIFY(prepareReport(report, {}).isEmpty());
    }

    void rowsComeFromTheDataSet()
    {
        Connection connection;
        connection.create(m_dir.filePath(QStringLiteral("rows.db")), QStringLiteral("k"));
        // Integer, real, datetime and text columns check how each type is turned into a string.
        connection.execute("create table wy_djb_bb (xh integer, hjje real, drq datetime, jkdw text)");
        connection.execute("insert into wy_djb_bb values (1, 12.5, '2026-03-05 00:00:00', '甲'), (2, 0, null, '乙')");
        Query data(connection, QStringLiteral("qkdst"));
        data.addSql(QStringLiteral("select * from wy_djb_bb"));
        const QList<ReportRow> rows = reportRows(data); // opens the closed data set
        QCOMPARE(rows.size(), 2);
        // Integers and reals print without padding, and a midnight datetime prints as its date
        // alone in the format set by initTestCase. A null prints as an empty string, and the keys
        // are the column names.
        QCOMPARE(rows[0], (ReportRow{{"xh", "1"}, {"hjje", "12.5"}, {"drq", "2026-03-05"}, {"jkdw", "甲"}}));
        QCOMPARE(rows[1], (ReportRow{{"xh", "2"}, {"hjje", "0"}, {"drq", ""}, {"jkdw", "乙"}}));
    }

    // Paper leaves out what does not print; the screen shows it.
    void paperLeavesOutWhatDoesNotPrint()
    {
        // One empty row gives one page of the template's items with their fields left unfilled.
        const ReportPage page = prepareReport(everyKind(), {{}}).first();
        const QImage screen = paint(page, 96, PaintTarget::Screen);
        const QImage paper = paint(page, 96, PaintTarget::Paper);
        const QPoint corner(2, screen.height() - 3); // only the picture covers it
        QCOMPARE(QColor(screen.pixel(corner)), QColor(200, 30, 30));
        // On paper the unprintable picture is left out, so the corner stays white, while the other
        // items still leave ink.
        QCOMPARE(paper.pixel(corner), qRgb(255, 255, 255));
        QVERIFY(inkOf(paper) > 0);
    }

    // Items drawn in their order, later ones over earlier ones, and cut at the page's edges: a
    // picture that passes the page and a frame partly off it leave the ground around the page as it
    // was.
    void pageIsDrawnInOrderAndCutAtItsEdges()
    {
        // The picture starts at the page's middle and is far larger than the page; the frame's
        // right side lies well off the page.
        TemplateItem picture = shapeItem(TemplateItem::Kind::Image, QRect(1000, 700, 5000, 5000));
        picture.image = QImage(4, 4, QImage::Format_ARGB32);
        picture.image.fill(QColor(200, 30, 30));
        const TemplateItem frame = shapeItem(TemplateItem::Kind::Rect, QRect(500, 300, 4000, 800), 40);
        const QColor ground(90, 90, 90);
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(ground);
        QPainter painter(&image);
        // A 2100 x 1400 page drawn into a 210 x 140 pixel rect at (50, 50) gives 10 units per
        // pixel. The frame's top at y 300 lands on pixel row 80 and is 4 pixels wide, and the
        // page's right edge falls on column 260.
        paintPage(painter, ReportPage(QSize(2100, 1400), {picture, frame}), QRect(50, 50, 210, 140), PaintTarget::Paper);
        // Ends painting so that the image is complete before its pixels are read.
        painter.end();
        QCOMPARE(image.pixelColor(150, 150), QColor(200, 30, 30)); // the picture, over the page's bottom-right
        QCOMPARE(image.pixelColor(150, 81), QColor(Qt::black));    // the frame's top, over the picture
        QCOMPARE(image.pixelColor(258, 81), QColor(Qt::black));    // at the page's right edge
        // Points right of column 260 or below row 190 lie off the page and must keep the ground
        // colour.
        for (const QPoint outside : {QPoint(262, 81), QPoint(280, 150), QPoint(150, 192), QPoint(262, 192)})
            QCOMPARE(image.pixelColor(outside), ground);
    }

    // The same page drawn at screen and at printer resolution lands on the same millimetres: the
    // fine rendering, brought down to the coarse one's size, shows the same ink.
    void everyResolutionShowsTheSamePage()
    {
        // The macro gives the path of the form shipped with the program.
        ReportTemplate report = readTemplate(QStringLiteral(QUORVI_SHIPPED_TEMPLATE));
        const ReportPage page = prepareReport(report, {{{"jkdw", "洞庭湖区畜牧兽医局"}, {"xh", "1024"}}}).first();
        const QImage coarse = paint(page, 96, PaintTarget::Paper).convertToFormat(QImage::Format_Grayscale8);
        // The 384 dpi rendering has four times the pixels each way; smoothing it down to the 96
        // dpi size averages them, so thin strokes compare by their coverage.
        const QImage fine = paint(page, 384, PaintTarget::Paper)
                                .scaled(coarse.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_Grayscale8);
        qint64 difference = 0;
        qint64 ink = 0;
        for (int y = 0; y < coarse.height(); ++y)
            for (int x = 0; x < coarse.width(); ++x) {
                // Sums the grey-level differences pixel by pixel; ink adds how dark each coarse
                // pixel is, from 0 for white to 255 for black.
                difference += qAbs(coarse.pixelColor(x, y).value() - fine.pixelColor(x, y).value());
                ink += 255 - coarse.pixelColor(x, y).value();
            }
        // The two may differ by less than a third of the coarse page's ink, which allows for
        // antialiasing but not for items that moved.
        QVERIFY2(difference < ink / 3, qPrintable(QStringLiteral("difference %1, ink %2").arg(difference).arg(ink)));
    }

    // A text too wide for its box is drawn smaller on its line, wraps only where the box holds two
    // lines of the smallest size, and is cut at the box only where neither helps.
    void textsFitTheirBoxes_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("points"); // the size drawn, about
        QTest::addColumn<bool>("wrapped");
        QTest::addColumn<bool>("whole");
        // At 12 points, about 42.3 units, 19 characters need about 804 units, which fits 900 but
        // not 450; 450 / 19 gives about 23.7 units, or 6.7 points.
        const QString name = QStringLiteral("长沙市财政局非税收入征收管理局城南分局"); // 19 characters
        QTest::newRow("fits") << QSize(900, 80) << name << 12.0 << false << true;
        QTest::newRow("drawn smaller") << QSize(450, 80) << name << 6.7 << false << true;
        // On one line, 300 / 19 would need about 4.5 points, so the text wraps onto two lines at
        // 7.7 points instead.
        QTest::newRow("two lines where one is too narrow") << QSize(300, 80) << name << 7.7 << true << true;
        // A box 50 units high does not hold two lines, so the text stays on one line at 6 points
        // and spills past the box.
        QTest::newRow("cut where the box holds one line") << QSize(300, 50) << name << 6.0 << false << false;
        // A 12-point line, about 42 units, is taller than the 40-unit box, so even a short text is
        // made smaller.
        QTest::newRow("too low for its own size") << QSize(900, 40) << QStringLiteral("手工单号") << 7.6 << false << true;
    }
    void textsFitTheirBoxes()
    {
        QFETCH(QSize, box);
        QFETCH(QString, text);
        QFETCH(double, points);
        QFETCH(bool, wrapped);
        QFETCH(bool, whole);
        TemplateItem item = textItem(QRect(QPoint(100, 100), box), text);
        item.fontPoints = 12;
        const TextFit fit = fitText(item);
        // Pixel sizes are in page units, tenths of a millimetre: one point is 254 / 72, about 3.53
        // units, so 12 points is about 42.3; the tolerance is 2 units.
        QVERIFY2(qAbs(fit.font.pixelSize() - points * 254 / 72) <= 2, qPrintable(QString::number(fit.font.pixelSize())));
        QCOMPARE(bool(fit.flags & Qt::TextWordWrap), wrapped);
        // whole holds when the laid-out text, as drawnRect measures it, stays inside the box.
        QCOMPARE(QRectF(item.rect).contains(drawnRect(item, fit)), whole);
    }

    // Every text of the shipped form lies inside the ruled cell around its middle, so that no text
    // reaches into a neighbour's label.
    void shippedTextsLieInTheirCells()
    {
        const ReportTemplate report = readTemplate(QStringLiteral(QUORVI_SHIPPED_TEMPLATE));
        QStringList outside;
        for (const TemplateItem& item : report.items) {
            if (item.kind != TemplateItem::Kind::Text)
                continue;
            // The cell is taken around the box's centre, so a box that straddles a ruling line
            // fails.
            const QRectF cell = cellAround(report, item.rect.center());
            // Each text outside its cell is listed with its box and the cell it overflows, so one
            // run names every offender.
            if (!cell.contains(QRectF(item.rect)))
                outside << QStringLiteral("\"%1\" at %2,%3 %4x%5 in %6,%7 %8x%9")
                               .arg(item.text)
                               .arg(item.rect.x()).arg(item.rect.y()).arg(item.rect.width()).arg(item.rect.height())
                               .arg(cell.x()).arg(cell.y()).arg(cell.width()).arg(cell.height());
        }
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
    }

    // The shipped form reads only columns of the print buffer. Usual values print at the form's
    // own sizes; the longest realistic ones print whole inside their boxes, smaller but legible.
    void shippedTemplatePrintsWholeTexts_data()
    {
        QTest::addColumn<ReportRow>("values");
        QTest::addColumn<bool>("atOwnSize");
        // The widest row fills the digit boxes, quantities, prices, units and names with their
        // widest usual values; both data rows start from it.
        ReportRow widest;
        for (int box = 1; box <= 8; ++box)
            widest.insert(QStringLiteral("dx%1_5").arg(box), QStringLiteral("捌"));
        widest.insert(QStringLiteral("xx7_5"), QStringLiteral("￥"));
        widest.insert(QStringLiteral("gsbt"), QStringLiteral("湖南省财政厅非税收入一般缴款书"));
        widest.insert(QStringLiteral("xh"), QStringLiteral("99999999"));
        for (const char* field : {"sl1", "sl2", "sl3", "sl4", "sl5", "dj1", "dj2", "dj3", "dj4", "dj5"})
            widest.insert(QLatin1String(field), QStringLiteral("123456.78"));
        for (const char* field : {"dw1", "dw2", "dw3", "dw4", "dw5"})
            widest.insert(QLatin1String(field), QStringLiteral("平方米"));
        for (const char* field : {"kj", "jz", "cn", "jsr"})
            widest.insert(QLatin1String(field), QStringLiteral("欧阳晓明"));

        // Usual values give typical lengths to the remaining fields, which must then print at the
        // form's own sizes.
        ReportRow usual = widest;
        usual.insert(QStringLiteral("jkdw"), QStringLiteral("湖南省洞庭湖区畜牧兽医局"));
        usual.insert(QStringLiteral("sddh"), QStringLiteral("ABCD-20260305-01"));
        for (const char* field : {"bh1", "bh2", "bh3", "bh4", "bh5"})
            usual.insert(QLatin1String(field), QStringLiteral("行政事业性收费（工本费）"));
        usual.insert(QStringLiteral("bz"), QStringLiteral("请于三日内到财政局领取收据，逾期不候。"));
        QTest::newRow("usual values") << usual << true;

        // Longest values give the longest realistic lengths; these may shrink but must stay whole
        // and at least 6 points.
        ReportRow longest = widest;
        longest.insert(QStringLiteral("jkdw"), QStringLiteral("长沙市财政局非税收入征收管理局城南分局"));
        longest.insert(QStringLiteral("sddh"), QStringLiteral("CSCZ-NS-2026-0305-000123"));
        for (const char* field : {"bh1", "bh2", "bh3", "bh4", "bh5"})
            longest.insert(QLatin1String(field), QStringLiteral("城市基础设施配套费（住宅类建设项目）补缴"));
        longest.insert(QStringLiteral("bz"), QStringLiteral("请于三日内持本缴款书到长沙市财政局非税收入征收管理局城南分局窗口领取"
                                                            "正式收据，逾期不候，特此通知各交款单位及个人。"));
        QTest::newRow("longest values") << longest << false;
    }
    void shippedTemplatePrintsWholeTexts()
    {
        QFETCH(ReportRow, values);
        QFETCH(bool, atOwnSize);
        const ReportTemplate report = readTemplate(QStringLiteral(QUORVI_SHIPPED_TEMPLATE));
        // The shipped page is 241 x 140 mm.
        QCOMPARE(report.pageSize, QSize(2410, 1400));
        const QStringList columns = printBufferColumns();
        // The print buffer of a newly created database has 105 columns.
        QCOMPARE(columns.size(), 105);
        ReportRow row;
        for (const QString& column : columns)
            row.insert(column, values.value(column, QStringLiteral("8")));

        // Field names in the form are lowercase letters, digits and underscores in brackets; each
        // must name a print-buffer column.
        static const QRegularExpression field(QStringLiteral("\\[([a-z0-9_]+)\\]"));
        for (const TemplateItem& item : report.items) {
            if (item.kind != TemplateItem::Kind::Text)
                continue;
            for (const QRegularExpressionMatch& match : field.globalMatch(item.text))
                QVERIFY2(columns.contains(match.captured(1)), qPrintable(match.captured(1)));
        }
        // One row gives one page whose texts have their fields filled.
        const ReportPage page = prepareReport(report, {row}).first();
        QStringList faults;
        for (const TemplateItem& item : page.items()) {
            if (item.kind != TemplateItem::Kind::Text)
                continue;
            const TextFit fit = fitText(item);
            const QRectF drawn = drawnRect(item, fit);
            // The checks run in order and report at most one fault per text: first spilling past
            // the box, then a changed font where the form's own size is required, then a size
            // under 21 units.
            if (!QRectF(item.rect).contains(drawn))
                faults << QStringLiteral("\"%1\" needs %2 x %3").arg(item.text).arg(drawn.width()).arg(drawn.height());
            else if (atOwnSize && fit.font != itemFont(item))
                faults << QStringLiteral("\"%1\" drawn at %2").arg(item.text).arg(fit.font.pixelSize());
            else if (fit.font.pixelSize() < 21) // 6 pt
                faults << QStringLiteral("\"%1\" drawn at %2").arg(item.text).arg(fit.font.pixelSize());
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // The find walks the text items from the place on, through the pages after it, then once
    // around back to the place; the case of Latin letters does not matter.
    void findWalksOnceAroundThePages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<PagePlace>("from");
        QTest::addColumn<PagePlace>("found");
        // Page 0: 长沙市财政局, NO. 0001; page 1: 岳阳市林业局, NO. 0002; page 2: 长沙县林业局, NO. 0003.
        QTest::newRow("on the start page, at the place") << "长沙" << PagePlace{0, 0} << PagePlace{0, 1};
        QTest::newRow("on a later page") << "林业" << PagePlace{0, 0} << PagePlace{1, 1};
        // From page 2, item 2, the walk goes on to page 0 before it comes back round to page 2's
        // earlier item 1, so page 0's match is found first.
        QTest::newRow("after the place on its page") << "长沙" << PagePlace{2, 2} << PagePlace{0, 1};
        QTest::newRow("wraps to the first page") << "财政" << PagePlace{1, 0} << PagePlace{0, 1};
        // Item 3 is past each page's last item, so the walk simply moves on to page 2.
        QTest::newRow("past the last item starts the next page") << "林业" << PagePlace{1, 3} << PagePlace{2, 1};
        // Page 1's item 1 lies before the place, so it is reached only after going round all the
        // pages.
        QTest::newRow("back to the place itself") << "岳阳" << PagePlace{1, 2} << PagePlace{1, 1};
        // Matching ignores the case of Latin letters, so a lower-case no. matches NO.
        QTest::newRow("case ignored") << "no. 0003" << PagePlace{0, 0} << PagePlace{2, 2};
        // A default PagePlace means nothing was found; an empty text never matches.
        QTest::newRow("no match") << "武汉" << PagePlace{1, 1} << PagePlace{};
        QTest::newRow("empty text") << "" << PagePlace{0, 0} << PagePlace{};
    }
    void findWalksOnceAroundThePages()
    {
        QFETCH(QString, text);
        QFETCH(PagePlace, from);
        QFETCH(PagePlace, found);
        // Three pages of two texts each, as listed in the data comment.
        const QList<ReportPage> pages = textPages({{QStringLiteral("长沙市财政局"), QStringLiteral("NO. 0001")},
                                                   {QStringLiteral("岳阳市林业局"), QStringLiteral("NO. 0002")},
                                                   {QStringLiteral("长沙县林业局"), QStringLiteral("NO. 0003")}});
        const PagePlace place = findInPages(pages, text, from);
        // Only page and item are compared.
        QCOMPARE(place.page, found.page);
        QCOMPARE(place.item, found.item);
    }

    // The text maps of a PDF: a radical given to a glyph becomes the ideograph the glyph draws, in
    // place; glyph codes and ranges of several consecutive characters stay.
    void pdfTextMapsGiveIdeographsForRadicals_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QByteArray>("mended");
        // In a range with an array, each listed destination is mended on its own, and entries that
        // need no change stay as they are.
        QTest::newRow("range of listed characters")
            << QByteArray("beginbfrange\n<0001> <0003> [<2ED3> <6C99> <2F00> ]\nendbfrange")
            << QByteArray("beginbfrange\n<0001> <0003> [<957F> <6C99> <4E00> ]\nendbfrange");
        // A range whose first and last codes are equal maps one glyph, so its single destination
        // can be mended.
        QTest::newRow("range of one glyph") << QByteArray("beginbfrange\n<0005> <0005> <2EE2>\nendbfrange")
                                            << QByteArray("beginbfrange\n<0005> <0005> <9A6C>\nendbfrange");
        // A range over several glyphs with one destination stands for consecutive characters
        // starting there, so it is left as it is.
        QTest::newRow("consecutive characters stay") << QByteArray("beginbfrange\n<0005> <0006> <2ED3>\nendbfrange")
                                                     << QByteArray("beginbfrange\n<0005> <0006> <2ED3>\nendbfrange");
        // In bfchar only the destination is mended; the glyph code on the left stays even when it
        // has the same value.
        QTest::newRow("single characters, glyph codes stay")
            << QByteArray("beginbfchar\n<2ED3> <2ED4>\n<0007> <0030>\nendbfchar")
            << QByteArray("beginbfchar\n<2ED3> <95E8>\n<0007> <0030>\nendbfchar");
        // Values outside bfrange and bfchar blocks are not touched.
        QTest::newRow("outside the maps") << QByteArray("stream <2ED3> endstream") << QByteArray("stream <2ED3> endstream");
    }
    void pdfTextMapsGiveIdeographsForRadicals()
    {
        QFETCH(QByteArray, map);
        QFETCH(QByteArray, mended);
        QCOMPARE(mendPdfTextMaps(map), mended);
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include supplies the
// meta-object code for the class defined in this file.
QTEST_MAIN(TestReportCore)
#include "tst_reportcore.moc"
