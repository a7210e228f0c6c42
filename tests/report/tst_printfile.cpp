#include "PrintFile.h"
#include "damage.h"
#include "testsupport.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Two pages of the shipped form with a picture under it, prepared for two payers, and a third of
// another size holding one item of each kind with what a template can set on it.
QList<ReportPage> samplePages(const QString& dir)
{
    const QString form = QDir(dir).filePath(QStringLiteral("form.rmf"));
    writeBytes(form, shippedFormWithPicture());
    const ReportRow first{{"jkdw", "长沙市财政局非税收入征收管理局"}, {"xh", "0001"}};
    const ReportRow second{{"jkdw", "岳阳市林业局"}, {"xh", "0002"}};
    QList<ReportPage> pages = prepareReport(readTemplate(form), {first, second});

    TemplateItem text;
    text.rect = QRect(100, 100, 1200, 200);
    text.text = QStringLiteral("<交款单位> & \"引号\"\n第二行");
    text.fontFamily = QStringLiteral("Noto Sans CJK SC");
    text.fontPoints = 13.25;
    text.bold = true;
    text.alignment = Qt::AlignRight | Qt::AlignBottom;
    text.printable = false;
    TemplateItem line;
    line.kind = TemplateItem::Kind::Line;
    line.rect = QRect(0, 2100, 1480, 0);
    line.lineWidth = 7;
    TemplateItem box;
    box.kind = TemplateItem::Kind::Rect;
    box.rect = QRect(0, 300, 500, 500);
    TemplateItem picture;
    picture.kind = TemplateItem::Kind::Image;
    picture.rect = QRect(600, 600, 300, 200);
    picture.image = QImage(3, 2, QImage::Format_ARGB32);
    picture.image.fill(qRgba(10, 200, 30, 128));
    picture.image.setPixel(1, 1, qRgba(255, 0, 0, 255));
    pages.append(ReportPage(QSize(1480, 2100), {text, line, box, picture}));
    return pages;
}

void comparePages(const QList<ReportPage>& read, const QList<ReportPage>& written)
{
    QCOMPARE(read.size(), written.size());
    for (qsizetype n = 0; n < read.size(); ++n) {
        QCOMPARE(read[n].size(), written[n].size());
        QCOMPARE(read[n].items(), written[n].items());
    }
}

}

// The print file: prepared pages written and read back as they were, written whole or not at all,
// and a reader that refuses damaged and hostile files without ending the program.
class TestPrintFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Every item keeps its kind, place, text, font, alignment, pen, picture and print flag.
    void pagesReadBackAsWritten()
    {
        const QList<ReportPage> pages = samplePages(m_dir.path());
        const QString file = path(QStringLiteral("batch.qrp"));
        writePrintFile(file, pages);
        comparePages(readPrintFile(file), pages);
        QVERIFY(readBytes(file).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qrp version=\"1\" pages=\"3\">"));
    }

    // A batch prepared from a template with a picture shows that picture on every page: 400 pages
    // of a picture of half a megapixel save and open again, the picture stored once among them
    // against the budget and shared by the pages read back.
    void onePictureOnEveryPageOpensAgain()
    {
        TemplateItem picture;
        picture.kind = TemplateItem::Kind::Image;
        picture.rect = QRect(0, 0, 2410, 1400);
        picture.image = QImage(911, 529, QImage::Format_ARGB32);
        picture.image.fill(qRgba(230, 240, 250, 255));
        picture.image.setPixel(5, 5, qRgba(255, 0, 0, 255)); // not one colour throughout
        const QList<ReportPage> pages(400, ReportPage{QSize(2410, 1400), {picture}});
        const QString file = path(QStringLiteral("pictures.qrp"));
        writePrintFile(file, pages);
        const QList<ReportPage> read = readPrintFile(file);
        comparePages(read, pages);
        QCOMPARE(read.last().item(0).image.cacheKey(), read.first().item(0).image.cacheKey());
    }

    // A print file without pages would not open again: none is written, an older file stays.
    void noPagesNoFile()
    {
        const QString file = path(QStringLiteral("none.qrp"));
        QVERIFY(writeBytes(file, kOlderFile));
        QVERIFY_THROWS_EXCEPTION(EPrintFileError, writePrintFile(file, {}));
        QCOMPARE(readBytes(file), kOlderFile);
    }

    // On a full disk the write fails with the file's name and the older file stays as it was.
    void aFullDiskKeepsTheOlderFile_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("room enough") << false;
        QTest::newRow("full disk") << true;
    }
    void aFullDiskKeepsTheOlderFile()
    {
        QFETCH(bool, fullDisk);
        const QList<ReportPage> pages = samplePages(m_dir.path());
        const QString file = path(QStringLiteral("full.qrp"));
        const WriteOverOlderFile result = writeOverOlderFile(file, fullDisk, [&] { writePrintFile(file, pages); });
        QCOMPARE(result.leftovers, QStringList());
        if (fullDisk) {
            QVERIFY2(result.error.contains(file), qPrintable(result.error));
            QCOMPARE(readBytes(file), kOlderFile);
        } else {
            QCOMPARE(result.error, QString());
            comparePages(readPrintFile(file), pages);
        }
    }

    // Damaged and hostile copies of a saved file, made from a fixed seed: each one either reads, and
    // then paints, or is refused as no print file or a damaged one; none ends the program or hangs.
    void damagedCopiesReadOrAreRefused_data()
    {
        const QString saved = path(QStringLiteral("saved.qrp"));
        writePrintFile(saved, samplePages(m_dir.path()));
        const QByteArray file = readBytes(saved);
        addDamagedCopies(file, 600, file.size() / 400);
    }
    void damagedCopiesReadOrAreRefused()
    {
        QFETCH(QByteArray, content);
        const QString name = path(QStringLiteral("damaged.qrp"));
        QVERIFY(writeBytes(name, content));
        QList<ReportPage> pages;
        try {
            pages = readPrintFile(name);
        } catch (const EPrintFileError& error) {
            const QString& message = error.message();
            QVERIFY2(message.startsWith(QStringLiteral("打印文件 %1 ").arg(name)) || message == QStringLiteral("%1 不是打印文件。").arg(name),
                     qPrintable(message));
            return;
        }
        QVERIFY(!pages.isEmpty());
        QImage image(240, 140, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        for (const ReportPage& page : std::as_const(pages))
            paintPage(painter, page, image.rect(), PaintTarget::Screen);
    }

};

QTEST_MAIN(TestPrintFile)
#include "tst_printfile.moc"
