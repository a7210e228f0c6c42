#include "JpegFile.h"
#include "PreviewExport.h"
#include "reportfixture.h"
#include "shell.h"
#include "testsupport.h"

#include <QDir>
#include <QtTest>

namespace {

const QString kTypes = QStringLiteral("PDF 文件 (*.pdf);;JPEG 图像 (*.jpg)");
// Names with ideographs that the Song face draws with the glyph of a radical: 长, 一, 马, 门.
const QStringList kPayers{QStringLiteral("洞庭湖区畜牧兽医局"), QStringLiteral("长沙市财政局"), QStringLiteral("马鞍山市一中门卫室")};

// The size of each page of a PDF file in points, as pdfinfo reads them.
QList<QSizeF> pdfPageSizes(const QString& pdf)
{
    const QString info = QString::fromUtf8(
        runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("9999"), pdf})
            .output);
    static const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption);
    QList<QSizeF> sizes;
    for (const QRegularExpressionMatch& match : size.globalMatch(info))
        sizes << QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
    return sizes;
}

// The page's true size in points; the PDF gives it in whole points, within one.
bool hasTheSizeOf(QSizeF points, QSize tenths)
{
    return qAbs(points.width() - tenths.width() * 72 / 254.0) < 1 && qAbs(points.height() - tenths.height() * 72 / 254.0) < 1;
}

}

// The preview's export of its prepared pages: the save dialog's two types, a PDF whose texts a
// reader finds again at each page's true size, one JPEG per page at 96 dpi, each file whole.
class TestPreviewExport : public QObject
{
    Q_OBJECT

private slots:
    // A fresh script for each case: its dialogs and names from the start.
    void init()
    {
        m_script.reset(); // the old script must go before the new one takes its place
        m_script = std::make_unique<shell::Script>();
    }

    void pdfKeepsTheTextsAtThePagesSize_data()
    {
        QTest::addColumn<QSize>("pageSize");
        QTest::newRow("lying form 210 x 140 mm") << QSize(2100, 1400);
        QTest::newRow("upright A4") << QSize(2100, 2970);
        QTest::newRow("shipped form 241 x 140 mm") << QSize(2410, 1400);
    }
    void pdfKeepsTheTextsAtThePagesSize()
    {
        QFETCH(QSize, pageSize);
        ReportFixture fixture(kPayers, pageSize);
        fixture.report.PrepareReport();
        const QString pdf = fixture.path(QStringLiteral("单位.pdf"));
        m_script->answerFileName(pdf);

        exportPreviewPages(fixture.report.pages());

        QCOMPARE(m_script->fileDialogs(), QStringList{kTypes});
        QVERIFY(pdfIsSound(pdf));
        const QList<QSizeF> sizes = pdfPageSizes(pdf);
        QCOMPARE(sizes.size(), 3);
        for (QSizeF size : sizes)
            QVERIFY2(hasTheSizeOf(size, pageSize), qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        const QStringList texts = pdfPageTexts(pdf);
        QCOMPARE(texts.size(), 3);
        for (int page = 0; page < 3; ++page) {
            QVERIFY2(texts[page].contains(kPayers[page]), qPrintable(texts[page]));
            QVERIFY2(texts[page].contains(QStringLiteral("NO. ") + ReportFixture::number(page + 1)), qPrintable(texts[page]));
        }
        // Drawn as paper shows it: the block that never prints stays blank.
        const QImage first = renderPdfPage(pdf, 1, 96);
        QVERIFY(showTheSame(first, paperImage(fixture.report.pages().first(), 96)));
        QCOMPARE(inkShare(first, areaAt(ReportFixture::kUnprintedBlock, 96)), 0.0);
    }

    // Pages of different sizes, as an opened file may hold: each keeps its own.
    void pdfPagesKeepTheirOwnSizes()
    {
        ReportFixture fixture;
        fixture.report.PrepareReport();
        QList<ReportPage> pages = fixture.report.pages();
        pages[1] = ReportPage(QSize(2100, 2970), pages[1].items());
        const QString pdf = fixture.path(QStringLiteral("mixed.pdf"));
        m_script->answerFileName(pdf);
        exportPreviewPages(pages);
        const QList<QSizeF> sizes = pdfPageSizes(pdf);
        QCOMPARE(sizes.size(), 3);
        for (int page = 0; page < 3; ++page)
            QVERIFY2(hasTheSizeOf(sizes[page], pages[page].size()), qPrintable(QString::number(page + 1)));
    }

    void jpegIsOneNumberedFilePerPageAt96Dpi_data()
    {
        QTest::addColumn<QSize>("pageSize");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("lying form 210 x 140 mm") << QSize(2100, 1400) << QSize(794, 529);
        QTest::newRow("upright A4") << QSize(2100, 2970) << QSize(794, 1123);
    }
    void jpegIsOneNumberedFilePerPageAt96Dpi()
    {
        QFETCH(QSize, pageSize);
        QFETCH(QSize, pixels);
        ReportFixture fixture(kPayers, pageSize);
        fixture.report.PrepareReport();
        m_script->answerFileName(fixture.path(QStringLiteral("批次.jpg")));

        exportPreviewPages(fixture.report.pages());

        QCOMPARE(m_script->fileDialogs(), QStringList{kTypes});
        QCOMPARE(QDir(fixture.dir.path()).entryList({QStringLiteral("*.jpg")}),
                 QStringList({QStringLiteral("批次0001.jpg"), QStringLiteral("批次0002.jpg"), QStringLiteral("批次0003.jpg")}));
        for (int page = 0; page < 3; ++page) {
            const QImage image = readJpeg(fixture.path(QStringLiteral("批次%1.jpg").arg(ReportFixture::number(page + 1))));
            QCOMPARE(image.size(), pixels);
            QVERIFY(showTheSame(image, paperImage(fixture.report.pages()[page], 96)));
        }
    }

    void cancelOrNoPagesWritesNothing()
    {
        ReportFixture fixture;
        fixture.report.PrepareReport();
        exportPreviewPages(fixture.report.pages()); // the dialog answers no name
        QCOMPARE(m_script->fileDialogs().size(), 1);
        exportPreviewPages({});
        QCOMPARE(m_script->fileDialogs().size(), 1);
        QCOMPARE(QDir(fixture.dir.path()).entryList({QStringLiteral("*.pdf"), QStringLiteral("*.jpg")}), QStringList());
    }

    // Over an older file, or on a full disk that has no room for the file's last bytes: the error
    // names the file and the reason, the older file stays, no temporary file is left.
    void fileOverAnOlderFile_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("PDF") << "out.pdf" << "out.pdf" << false;
        QTest::newRow("PDF, full disk") << "out.pdf" << "out.pdf" << true;
        QTest::newRow("JPEG") << "out.jpg" << "out0001.jpg" << false;
        QTest::newRow("JPEG, full disk") << "out.jpg" << "out0001.jpg" << true;
    }
    void fileOverAnOlderFile()
    {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        QFETCH(bool, fullDisk);
        ReportFixture fixture({QStringLiteral("长沙市财政局")});
        fixture.report.PrepareReport();
        const QString file = fixture.path(written);
        const WriteOverOlderFile outcome = writeOverOlderFile(file, fullDisk, [&] {
            m_script->answerFileName(fixture.path(answer));
            exportPreviewPages(fixture.report.pages());
        });
        QCOMPARE(outcome.error, fullDisk ? QStringLiteral("Cannot write file \"%1\". File too large").arg(file) : QString());
        QCOMPARE(outcome.leftovers, QStringList());
        QCOMPARE(readBytes(file) == kOlderFile, fullDisk);
    }

    // An existing file is replaced only after a question that names it: for JPEG the first page file
    // that exists, which the dialog never showed. No leaves every file as it was and writes nothing.
    void replacingAFileAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<int>("reply");
        QTest::addColumn<QString>("question"); // empty: none
        QTest::newRow("PDF, no") << "out.pdf" << QStringList{"out.pdf"} << int(shell::No) << "out.pdf";
        QTest::newRow("PDF, yes") << "out.pdf" << QStringList{"out.pdf"} << int(shell::Yes) << "out.pdf";
        QTest::newRow("JPEG, a later page, no") << "scan.jpg" << QStringList{"scan.jpg", "scan0002.jpg", "scan0003.jpg"}
                                                << int(shell::No) << "scan0002.jpg";
        QTest::newRow("JPEG, yes") << "scan.jpg" << QStringList{"scan0001.jpg"} << int(shell::Yes) << "scan0001.jpg";
        QTest::newRow("JPEG, only the typed name exists") << "scan.jpg" << QStringList{"scan.jpg", "scan0004.jpg"}
                                                          << int(shell::No) << "";
        QTest::newRow("nothing exists") << "out.pdf" << QStringList{"out.jpg", "out0001.jpg"} << int(shell::No) << "";
    }
    void replacingAFileAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, existing);
        QFETCH(int, reply);
        QFETCH(QString, question);
        ReportFixture fixture(kPayers);
        fixture.report.PrepareReport();
        for (const QString& name : existing)
            QVERIFY(writeBytes(fixture.path(name), kOlderFile));
        m_script->answerFileName(fixture.path(answer));
        m_script->answer(reply);

        exportPreviewPages(fixture.report.pages());

        QStringList asked;
        for (const shell::Box& box : m_script->boxes())
            asked << box.caption + QLatin1Char('|') + box.text;
        QCOMPARE(asked, question.isEmpty() ? QStringList() : QStringList{QStringLiteral("询问|%1 已存在。\n要替换它吗？").arg(question)});
        const bool written = question.isEmpty() || reply == shell::Yes;
        const QStringList files = answer.endsWith(QLatin1String(".pdf")) ? QStringList{answer}
                                                                         : QStringList{"scan0001.jpg", "scan0002.jpg", "scan0003.jpg"};
        for (const QString& name : files)
            QCOMPARE(QFileInfo::exists(fixture.path(name)) && readBytes(fixture.path(name)) != kOlderFile, written);
        for (const QString& name : existing)
            if (!written || !files.contains(name))
                QCOMPARE(readBytes(fixture.path(name)), kOlderFile);
    }

    void fileThatCannotBeCreatedNamesItselfAndTheReason()
    {
        ReportFixture fixture;
        fixture.report.PrepareReport();
        const QString missing = fixture.path(QStringLiteral("no folder/out.pdf"));
        m_script->answerFileName(missing);
        try {
            exportPreviewPages(fixture.report.pages());
            QFAIL("no EInOutError raised");
        } catch (const EInOutError& error) {
            QCOMPARE(error.message(), QStringLiteral("Cannot create file \"%1\". No such file or directory").arg(missing));
        }
    }

private:
    std::unique_ptr<shell::Script> m_script;
};

QTEST_MAIN(TestPreviewExport)
#include "tst_previewexport.moc"
