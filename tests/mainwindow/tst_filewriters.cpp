#include "BackupFiles.h"
#include "DataMod.h"
#include "Global.h"
#include "JpegExport.h"
#include "KeptPageSetup.h"
#include "PdfImageList.h"
#include "PrintFile.h"
#include "ReportPdf.h"
#include "ReportTemplate.h"
#include "programfolder.h"
#include "reportfixture.h"
#include "testsupport.h"
#include "xls.h"

#include <QtTest>

namespace {

// One of the program's writers: the file it writes in the program folder, and the write.
struct Writer
{
    std::function<QString(const ProgramFolder& folder)> target;
    std::function<void(const QString& file)> write;
};

// A writer of a file of any name in the program folder.
Writer into(const char* name, std::function<void(const QString& file)> write)
{
    const QString fileName = QString::fromUtf8(name);
    return {[fileName](const ProgramFolder& folder) { return folder.file(fileName); }, std::move(write)};
}

}
Q_DECLARE_METATYPE(Writer)

// Every file the program writes lies beside the operator's own files of similar names
// (<name>.backup, .BACKUP, .before, .bak, .orig, .abcdef ...), beside what killed writes left, and
// beside the temporary file of a second writer of it at work. A write, a write cut short by a full
// disk, and the start of the program remove only the program's own temporary files that no writer
// holds; nothing of any other name goes, and a failed write leaves the older file as it was.
class TestFileWriters : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<ReportFixture> m_report;

private slots:
    void init()
    {
        m_folder = std::make_unique<ProgramFolder>();
        m_report = std::make_unique<ReportFixture>();
        m_report->report.PrepareReport();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_folder->file(QStringLiteral("config"))));
    }
    void cleanup()
    {
        m_report.reset();
        m_folder.reset();
    }

    void writeKeepsTheOperatorsFiles_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<bool>("fullDisk");
        const auto pages = [this] { return m_report->report.pages(); };
        const QList<std::pair<const char*, Writer>> writers{
            {"settings", {[](const ProgramFolder& folder) { return folder.iniFile(); },
                          [](const QString&) { GlobalSettings->SaveSettings(); }}},
            {"template", into("st.rmf",
                              [this](const QString& file) {
                                  writeTemplate(file, readTemplate(m_folder->file(QStringLiteral("report/st.rmf"))));
                              })},
            {"backup", into("kbtDemo-backup.mdb",
                            [this](const QString& file) {
                                const QString failure = copyOver(m_folder->file(kDatabaseFileName), file, [](const QString& copy) {
                                    return backupDamage(copy, kDefaultDatabasePassword);
                                });
                                if (!failure.isEmpty())
                                    throw EInOutError(failure);
                            })},
            {"PDF of the report", into("单位_1.PDF", [pages](const QString& file) { exportPagesToPdf(pages(), file); })},
            {"PDF of page images", into("批量生成PDF_2024-05-01.PDF",
                                        [pages](const QString& file) {
                                            const QStringList images = exportPagesToJpeg(pages(), file + QStringLiteral("-page"));
                                            PdfImageList list;
                                            list.appendImage(images.first());
                                            list.saveAsPdf(file);
                                        })},
            {"JPEG", into("10001.jpg", [pages](const QString& file) { exportPagesToJpeg(pages().mid(0, 1), file.chopped(8)); })},
            {"worksheet", into("list.xls",
                               [](const QString& file) {
                                   XlsHandle sheet = XlsBegin(file);
                                   XlsWriteLabel(sheet, 0, 0, QStringLiteral("长沙市财政局"));
                                   XlsEnd(sheet);
                               })},
            {"print file", into("forms.qrp", [pages](const QString& file) { writePrintFile(file, pages()); })},
            {"page setup", {[](const ProgramFolder&) { return keptPageSetupFile(); },
                            [](const QString&) {
                                keepPageSetup({QString(), QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, {})});
                            }}},
        };
        for (const auto& [name, writer] : writers) {
            QTest::addRow("%s, written", name) << writer << false;
            QTest::addRow("%s, full disk", name) << writer << true;
        }
    }
    void writeKeepsTheOperatorsFiles()
    {
        QFETCH(Writer, writer);
        QFETCH(bool, fullDisk);
        const QString file = writer.target(*m_folder);
        QDir().mkpath(QFileInfo(file).path());
        const WriteOverOlderFile outcome = writeOverOlderFile(file, fullDisk, [&] { writer.write(file); });
        QCOMPARE(outcome.leftovers, QStringList());
        QCOMPARE(outcome.error.isEmpty(), !fullDisk);
        QCOMPARE(readBytes(file) == kOlderFile, fullDisk);
    }

    // The start of the program clears what killed writes of the settings left, and nothing else.
    void startKeepsTheOperatorsFiles()
    {
        delete GlobalSettings;
        GlobalSettings = nullptr;
        QVERIFY(writeBytes(m_folder->iniFile(), "[Judge]\nss_czy=007\n"));
        const StaleTemporaries stale(m_folder->iniFile());
        GlobalSettings = new TGlobal;
        QCOMPARE(stale.mistakes(), QStringList());
        QCOMPARE(GlobalSettings->ss_czy, QStringLiteral("007"));
    }
};

QTEST_MAIN(TestFileWriters)
#include "tst_filewriters.moc"
