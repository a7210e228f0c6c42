#include "JpegFile.h"
#include "reportfixture.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kDpi = 96;

QByteArray fileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The segment of the first JPEG marker of the kind, without the marker and its length; empty when
// the file has none before its picture data.
QByteArray jpegSegment(const QByteArray& jpeg, uchar marker)
{
    for (qsizetype at = 2; at + 4 <= jpeg.size();) {
        const auto kind = uchar(jpeg[at + 1]);
        const int length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
        if (kind == marker)
            return jpeg.mid(at + 4, length - 2);
        if (kind == 0xDA) // start of scan: the picture data follows
            break;
        at += 2 + length;
    }
    return {};
}

}

// The report's JPEG export: one file per prepared page, numbered from 0001, each the page as it
// prints at 96 dpi, written as a progressive JPEG of quality 100.
class TestJpegExport : public QObject
{
    Q_OBJECT

private slots:
    void eachPageBecomesANumberedJpegOfItsPaperImage_data()
    {
        QTest::addColumn<QSize>("pageSize");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("lying form 210 x 140 mm") << QSize(2100, 1400) << QSize(794, 529);
        QTest::newRow("upright A4") << QSize(2100, 2970) << QSize(794, 1123);
        QTest::newRow("shipped form 241 x 140 mm") << QSize(2410, 1400) << QSize(911, 529);
    }
    void eachPageBecomesANumberedJpegOfItsPaperImage()
    {
        QFETCH(QSize, pageSize);
        QFETCH(QSize, pixels);
        ReportFixture fixture({QStringLiteral("长沙市财政局"), QStringLiteral("岳阳市林业局")}, pageSize);
        fixture.report.PrepareReport();
        const QString stale = fixture.path(QStringLiteral("120001.jpg"));
        QFile(stale).open(QIODevice::WriteOnly); // an empty file of an earlier export is replaced

        const QStringList files = fixture.report.ExportToJpeg(fixture.path(QStringLiteral("12.jpg")));

        QCOMPARE(files, QStringList({stale, fixture.path(QStringLiteral("120002.jpg"))}));
        for (int page = 0; page < files.size(); ++page) {
            const QImage image = readJpeg(files[page]);
            QCOMPARE(image.size(), pixels);
            QVERIFY2(showTheSame(image, paperImage(fixture.report.pages()[page], kDpi)), qPrintable(files[page]));
            QCOMPARE(inkShare(image, areaAt(ReportFixture::kUnprintedBlock, kDpi)), 0.0);
        }
        QCOMPARE(QDir(fixture.dir.path()).entryList({QStringLiteral("*.jpg")}).size(), 2);
    }

    // Quality 100 quantizes nothing away: every entry of every quantization table is 1. Progressive
    // files start their frame with SOF2. The header gives 96 dots per inch.
    void filesAreProgressiveQuality100At96Dpi()
    {
        ReportFixture fixture({QStringLiteral("长沙市财政局")});
        fixture.report.PrepareReport();
        const QByteArray jpeg = fileBytes(fixture.report.ExportToJpeg(fixture.path(QStringLiteral("p.jpg"))).first());

        QVERIFY(!jpegSegment(jpeg, 0xC2).isEmpty());
        QVERIFY(jpegSegment(jpeg, 0xC0).isEmpty());
        const QByteArray tables = jpegSegment(jpeg, 0xDB);
        QVERIFY(!tables.isEmpty());
        for (qsizetype at = 0; at < tables.size(); at += 65) { // precision and number, then 64 byte entries
            QCOMPARE(uchar(tables[at]) >> 4, 0);
            for (int entry = 1; entry <= 64; ++entry)
                QCOMPARE(int(uchar(tables[at + entry])), 1);
        }
        const QByteArray jfif = jpegSegment(jpeg, 0xE0);
        QVERIFY(jfif.startsWith("JFIF"));
        QCOMPARE(int(jfif[7]), 1); // dots per inch
        QCOMPARE((uchar(jfif[8]) << 8) | uchar(jfif[9]), kDpi);
        QCOMPARE((uchar(jfif[10]) << 8) | uchar(jfif[11]), kDpi);
    }

    void noPageWritesNoFile()
    {
        ReportFixture fixture(QStringList{});
        fixture.report.PrepareReport();
        QVERIFY(fixture.report.ExportToJpeg(fixture.path(QStringLiteral("12.jpg"))).isEmpty());
        QVERIFY(QDir(fixture.dir.path()).entryList({QStringLiteral("*.jpg")}).isEmpty());
    }

    // A page written over an older file, or cut short by a full disk that has no room for its last
    // bytes: what killed writes left beside the file goes either way; a full disk raises the system's
    // reason and leaves the older file as it was.
    void pageOverAnOlderFile_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("written") << false;
        QTest::newRow("full disk") << true;
    }
    void pageOverAnOlderFile()
    {
        QFETCH(bool, fullDisk);
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("120001.jpg"));
        QImage page(300, 200, QImage::Format_RGB888);
        page.fill(Qt::red);
        const WriteOverOlderFile outcome = writeOverOlderFile(name, fullDisk, [&] { writeJpeg(page, name, 100, true); });
        QCOMPARE(outcome.error, fullDisk ? QStringLiteral("Cannot write file \"%1\". File too large").arg(name) : QString());
        QCOMPARE(outcome.leftovers, QStringList());
        if (fullDisk)
            QCOMPARE(readBytes(name), kOlderFile);
        else
            QCOMPARE(readJpeg(name).size(), page.size());
    }

    void fileThatCannotBeCreatedNamesItselfAndTheReason()
    {
        ReportFixture fixture;
        fixture.report.PrepareReport();
        const QString missing = fixture.path(QStringLiteral("Exportone/12.jpg"));
        try {
            fixture.report.ExportToJpeg(missing);
            QFAIL("no EInOutError raised");
        } catch (const EInOutError& error) {
            QCOMPARE(error.message(), QStringLiteral("Cannot create file \"%1\". No such file or directory")
                                          .arg(fixture.path(QStringLiteral("Exportone/120001.jpg"))));
        }
    }
};

QTEST_MAIN(TestJpegExport)
#include "tst_jpegexport.moc"
