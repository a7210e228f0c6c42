#include "JpegFile.h"
#include "Lzw.h"
#include "PdfFile.h"
#include "PdfImageList.h"
#include "reportfixture.h"
#include "testsupport.h"

#include <QDir>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

namespace {

constexpr QSizeF kA4{595, 842}; // points
constexpr int kDpi = 72;         // one pixel per point

QByteArray fileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A page image: a frame, a coloured block in its upper left quarter (a page turned or mirrored
// shows it elsewhere) and a dark bar along its bottom.
QImage pageImage(QSize size, QColor block)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 4));
    painter.drawRect(image.rect().adjusted(8, 8, -8, -8));
    painter.fillRect(QRect(size.width() / 8, size.height() / 8, size.width() / 4, size.height() / 4), block);
    painter.fillRect(QRect(size.width() / 8, size.height() * 7 / 8, size.width() * 3 / 4, size.height() / 16), Qt::darkGray);
    return image;
}

// The area of the page that shows an image of the size: scaled to fit A4 with its aspect kept and
// centred, in pixels of a rendering at kDpi.
QRect fittedArea(QSize image)
{
    const double scale = qMin(kA4.width() / image.width(), kA4.height() / image.height());
    const QSizeF size = QSizeF(image) * scale;
    return QRectF(QPointF((kA4.width() - size.width()) / 2, (kA4.height() - size.height()) / 2), size).toRect();
}

// The rows of `pdfimages -list` below its heading, each split at its blanks.
QList<QStringList> pdfImageList(const QString& file)
{
    const QString text = QString::fromUtf8(runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).output);
    QList<QStringList> rows;
    for (const QString& line : text.split(QLatin1Char('\n')).mid(2))
        if (!line.trimmed().isEmpty())
            rows << line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return rows;
}

// A stream of an object of the file as qpdf decodes it.
QByteArray decodedStream(const QString& file, int object)
{
    return runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-object=%1").arg(object),
                                            QStringLiteral("--filtered-stream-data"), file})
        .output;
}

// A de Bruijn sequence of all byte pairs: no pair of neighbouring bytes comes twice, so the encoder
// finds no string of two bytes in its table and writes one code per byte. Its length then sets the
// number of codes exactly.
QByteArray everyPairOnce()
{
    QByteArray bytes;
    for (int first = 0; first < 256; ++first) {
        bytes.append(char(first));
        for (int second = first + 1; second < 256; ++second)
            bytes.append(char(first)).append(char(second));
    }
    return bytes;
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

}

// The list of page images written as one PDF file: pages, order, placement, the LZW image data as
// real readers decode it, and the failures that must leave an older file alone.
class TestPdfImageList : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QString writePage(const QString& name, QSize size, QColor block)
    {
        writeJpeg(pageImage(size, block), path(name), 100, true);
        return path(name);
    }

private slots:
    void eachEntryBecomesAnA4PageInEntryOrder()
    {
        const QList<QSize> sizes{{911, 529}, {794, 1123}, {60, 700}};
        const QList<QColor> blocks{Qt::red, Qt::blue, Qt::darkGreen};
        PdfImageList list;
        // Inserted out of order: the entry at the index goes before the one there.
        list.insertImage(0, writePage(QStringLiteral("b.jpg"), sizes[1], blocks[1]), 3);
        list.insertImage(0, writePage(QStringLiteral("a.jpg"), sizes[0], blocks[0]));
        list.appendImage(writePage(QStringLiteral("c.jpg"), sizes[2], blocks[2]));
        for (const int lzw : {0, 1})
            list.setCompression(lzw, PdfCompression::Lzw); // the third keeps the default, uncompressed
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.entryName(1), path(QStringLiteral("b.jpg::3"))); // a JPEG's one image whatever the index

        const QString file = path(QStringLiteral("out.PDF"));
        list.saveAsPdf(file);

        QVERIFY(pdfIsSound(file));
        QCOMPARE(pdfInfo(file).pages, 3);
        QCOMPARE(pdfInfo(file).pageSize, kA4);
        QCOMPARE(fileBytes(file).count("/Filter /LZWDecode"), 2);
        const QList<QStringList> listed = pdfImageList(file);
        QCOMPARE(listed.size(), 3);
        const QList<QImage> decoded = pdfImages(file);
        QCOMPARE(decoded.size(), 3);
        for (int page = 0; page < 3; ++page) {
            const QStringList& row = listed[page]; // page num type width height color comp bpc enc ...
            QCOMPARE(row[0].toInt(), page + 1);
            QCOMPARE(QSize(row[3].toInt(), row[4].toInt()), sizes[page]);
            QCOMPARE(row.mid(5, 3), QStringList({"rgb", "3", "8"}));

            // Lossless: poppler reads back the very samples of the decoded JPEG.
            const QImage jpeg = readJpeg(list.entryName(page).section(QStringLiteral("::"), 0, 0));
            QVERIFY(decoded[page] == jpeg);

            // The image fills its fitted, centred area; the rest of the page is white.
            const QImage rendered = renderPdfPage(file, page + 1, kDpi);
            const QRect area = fittedArea(sizes[page]);
            const QImage expected = jpeg.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QVERIFY2(showTheSame(rendered.copy(area), expected), qPrintable(list.entryName(page)));
            QImage margins = rendered;
            QPainter(&margins).fillRect(area.adjusted(-1, -1, 1, 1), Qt::white);
            QCOMPARE(inkShare(margins, margins.rect()), 0.0);
        }
    }

    // Streams compressed by the encoder, decoded by qpdf. The de Bruijn lengths end the data right
    // at the code sizes' changes (after 254, 766 and 1790 codes) and at a full table (3836 codes,
    // then a clear code), where the end code must follow the reader's size.
    void lzwRoundTripsThroughQpdf_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("x");
        QTest::newRow("repeats within strings") << QByteArray("TOBEORNOTTOBEORTOBEORNOTTOBEORNOT#ababababab");
        QTest::newRow("one long run") << QByteArray(1 << 20, '\0');
        QTest::newRow("random, many full tables") << randomBytes(300000, 7);
        QTest::newRow("random with a small alphabet") << randomBytes(100000, 11).replace('\x80', 'a');
        const QByteArray pairs = everyPairOnce();
        for (const int codes : {253, 254, 255, 765, 766, 767, 1789, 1790, 1791, 3835, 3836, 3837, 2 * 3836, 20000})
            QTest::addRow("%d single-byte codes", codes) << pairs.left(codes);
    }
    void lzwRoundTripsThroughQpdf()
    {
        QFETCH(QByteArray, data);
        LzwEncoder encoder;
        encoder.write(data.left(data.size() / 3)); // in two pieces, as an image's rows come
        encoder.write(data.mid(data.size() / 3));
        const QString file = path(QStringLiteral("lzw.pdf"));
        PdfFile pdf(file);
        pdf.writeObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.writeObject(2, "<< /Type /Pages /Kids [] /Count 0 >>");
        pdf.writeStream(3, "/Filter /LZWDecode", encoder.finish());
        pdf.commit(1);

        QVERIFY(decodedStream(file, 3) == data);
    }

    void missingOrUndecodableImageRaisesAndKeepsTheOlderFile_data()
    {
        QTest::addColumn<QByteArray>("content"); // of the second entry's file; null: no such file
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("Cannot open file \"%1\". No such file or directory");
        QTest::newRow("no JPEG") << QByteArray("\x89PNG\r\n\x1a\n") << QStringLiteral("Cannot read file \"%1\". Not a JPEG file: starts with 0x89 0x50");
        QTest::newRow("empty") << QByteArray("") << QStringLiteral("Cannot read file \"%1\". Empty input file");
        QTest::newRow("cut short") << fileBytes(writePage(QStringLiteral("whole.jpg"), {300, 200}, Qt::red)).left(2000)
                                   << QStringLiteral("Cannot read file \"%1\". Premature end of JPEG file");
    }
    void missingOrUndecodableImageRaisesAndKeepsTheOlderFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("page0001.jpg"));
        if (!content.isNull()) {
            QFile file(image);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        }
        const QString older = dir.filePath(QStringLiteral("out.PDF"));
        { QFile file(older); file.open(QIODevice::WriteOnly); file.write("the older file"); }
        PdfImageList list;
        list.appendImage(writePage(QStringLiteral("good.jpg"), {300, 200}, Qt::red));
        list.appendImage(image);

        try {
            list.saveAsPdf(older);
            QFAIL("no EInOutError raised");
        } catch (const EInOutError& error) {
            QCOMPARE(error.message(), message.arg(image));
        }
        QCOMPARE(fileBytes(older), QByteArray("the older file"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), content.isNull() ? 1 : 2); // no temporary file left
    }

    // A list without entries would make a PDF without pages, which readers refuse: no file is
    // written and an older one stays byte for byte.
    void noEntriesRaisesAndKeepsTheOlderFile()
    {
        QTemporaryDir dir;
        const QString older = dir.filePath(QStringLiteral("out.PDF"));
        PdfImageList one;
        one.appendImage(writePage(QStringLiteral("older.jpg"), {300, 200}, Qt::red));
        one.saveAsPdf(older);
        const QByteArray bytes = fileBytes(older);
        try {
            PdfImageList().saveAsPdf(older);
            QFAIL("no EInOutError raised");
        } catch (const EInOutError& error) {
            QCOMPARE(error.message(), QStringLiteral("Cannot create file \"%1\". There are no pages to write").arg(older));
        }
        QVERIFY(fileBytes(older) == bytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.PDF")}); // no temporary file

        const QString none = dir.filePath(QStringLiteral("none.PDF"));
        QVERIFY_THROWS_EXCEPTION(EInOutError, PdfImageList().saveAsPdf(none));
        QVERIFY(!QFile::exists(none));
    }

    // A PDF written over an older file, or cut short by a full disk that has no room for its last
    // bytes: what killed exports left beside the file goes either way; a full disk raises the system's
    // reason and leaves the older file as it was.
    void pdfOverAnOlderFile_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("written") << false;
        QTest::newRow("full disk") << true;
    }
    void pdfOverAnOlderFile()
    {
        QFETCH(bool, fullDisk);
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("out.PDF"));
        PdfImageList list;
        list.appendImage(writePage(QStringLiteral("page.jpg"), {300, 200}, Qt::red));
        const WriteOverOlderFile outcome = writeOverOlderFile(name, fullDisk, [&] { list.saveAsPdf(name); });
        QCOMPARE(outcome.error, fullDisk ? QStringLiteral("Cannot create file \"%1\". File too large").arg(name) : QString());
        QCOMPARE(outcome.leftovers, QStringList());
        if (fullDisk)
            QCOMPARE(fileBytes(name), kOlderFile);
        else
            QVERIFY(fileBytes(name).startsWith("%PDF-1.4\n") && fileBytes(name).endsWith("%%EOF\n"));
    }

    void pdfThatCannotBeCreatedNamesItselfAndTheReason()
    {
        PdfImageList list;
        list.appendImage(writePage(QStringLiteral("page.jpg"), {300, 200}, Qt::red));
        const QString name = path(QStringLiteral("Exportpdf/长沙/财政局_12.PDF")); // a payer with a slash
        try {
            list.saveAsPdf(name);
            QFAIL("no EInOutError raised");
        } catch (const EInOutError& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(name)), qPrintable(error.message()));
            QVERIFY(error.message().size() > QStringLiteral("Cannot create file \"%1\". ").arg(name).size());
        }
    }
};

QTEST_MAIN(TestPdfImageList)
#include "tst_pdfimagelist.moc"
