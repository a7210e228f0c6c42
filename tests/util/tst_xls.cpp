#include "errors.h"
#include "gbk.h"
#include "testsupport.h"
#include "xls.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <functional>
#include <optional>
#include <sys/stat.h>

using CellWriter = std::function<void(XlsHandle)>;
Q_DECLARE_METATYPE(CellWriter)
Q_DECLARE_METATYPE(LockedFolderOnFullDisk::Kind)

namespace {

constexpr int kPrologueBytes = 387;
const QByteArray kEof = fromHex("0A 00 00 00");

// The records of a file, each with its frame, in file order; an unframed tail makes one last entry.
QList<QByteArray> recordsOf(const QByteArray& file)
{
    QList<QByteArray> records;
    for (qsizetype at = 0; at < file.size();) {
        const bool framed = at + 4 <= file.size();
        const qsizetype length = framed ? 4 + qFromLittleEndian<quint16>(file.constData() + at + 2) : file.size() - at;
        records << file.mid(at, length);
        at += length;
    }
    return records;
}

quint16 recordId(const QByteArray& record)
{
    return qFromLittleEndian<quint16>(record.constData());
}

// Runs a reader to its end. A reader that is missing, fails or does not finish in two minutes
// fails the test, naming the Debian package that brings it.
void runReader(QProcess& reader, const QString& program, const QStringList& arguments, const char* package)
{
    reader.start(program, arguments);
    const bool finished = reader.waitForFinished(120000);
    const QString hint = QStringLiteral("%1 (install %2): ").arg(program, QLatin1String(package));
    QVERIFY2(finished, qPrintable(hint + reader.errorString()));
    QVERIFY2(reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0,
             qPrintable(hint + QString::fromLocal8Bit(reader.readAllStandardError())));
}

// The inode of a file: the same while the file is written in place, a new one when another file
// takes its name.
ino_t inodeOf(const QString& fileName)
{
    struct stat info{};
    return stat(QFile::encodeName(fileName).constData(), &info) == 0 ? info.st_ino : 0;
}

// While it lives, a folder refuses new files: it has no write bits, which the writer heeds even for
// the administrator. The bits come back at the end, so that the folder can be removed.
class RefusingFolder
{
public:
    explicit RefusingFolder(QString folder) : m_folder(std::move(folder))
    {
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner);
    }
    ~RefusingFolder() { QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    RefusingFolder(const RefusingFolder&) = delete;
    RefusingFolder& operator=(const RefusingFolder&) = delete;

private:
    QString m_folder;
};

}

// The worksheet writer: the exact bytes of the records, the attribute bytes that cells copy, files
// that cannot be written, and real spreadsheet readers opening what it writes.
class TestXls : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The whole file that XlsBegin, the writer and XlsEnd produce.
    QByteArray written(const CellWriter& writer, const QString& name = QStringLiteral("t.xls"))
    {
        XlsHandle handle = XlsBegin(path(name));
        writer(handle);
        XlsEnd(handle);
        return readBytes(path(name));
    }
    // A small list as the list export writes it: Chinese titles, Chinese texts, integers and
    // numbers, the last row in the caller's format 0.000.
    QString sheetForReaders()
    {
        const QString fileName = path(QStringLiteral("readers.xls"));
        XlsHandle handle = XlsBegin(fileName);
        XlsWriteLabel(handle, 0, 0, QStringLiteral("交款单位"));
        XlsWriteLabel(handle, 0, 1, QStringLiteral("自动编号"));
        XlsWriteLabel(handle, 0, 2, QStringLiteral("合计金额"));
        XlsWriteLabel(handle, 1, 0, QStringLiteral("长沙市财政局"));
        XlsWriteInteger(handle, 1, 1, 65535);
        XlsWriteNumber(handle, 1, 2, 12.5);
        XlsWriteFormat(handle, QStringLiteral("0.000"));
        XlsSetFontFormat(0, 21);
        XlsWriteLabel(handle, 2, 0, QStringLiteral("西藏自治区畜牧兽医局（黄埔）"));
        XlsWriteInteger(handle, 2, 1, 7);
        XlsWriteNumber(handle, 2, 2, -0.125);
        XlsEnd(handle);
        return fileName;
    }
    // A new folder holding the file list.xls with the given contents and permissions.
    QString fileInNewFolder(const QString& folder, const QByteArray& bytes, QFile::Permissions permissions)
    {
        QDir(m_dir.path()).mkdir(folder);
        const QString fileName = path(folder + QStringLiteral("/list.xls"));
        if (!writeBytes(fileName, bytes))
            qFatal("cannot write %s", qPrintable(fileName));
        QFile::setPermissions(fileName, permissions);
        return fileName;
    }
    // Only the records that the writer added between the prologue and EOF.
    QByteArray callerRecords(const CellWriter& writer)
    {
        const QByteArray file = written(writer);
        return file.mid(kPrologueBytes, file.size() - kPrologueBytes - kEof.size());
    }

private slots:
    void emptySheetIsPrologueAndEof()
    {
        const QByteArray file = written([](XlsHandle) {});
        QCOMPARE(file.size(), 391);
        QCOMPARE(hexBytes(file.left(32)), QByteArray("09 00 04 00 05 00 10 00 42 00 02 00 A8 03 1F 00 02 00 15 00 "
                                                     "1E 00 08 00 07 47 65 6E 65 72 61 6C"));
        QCOMPARE(hexBytes(file.right(4)), hexBytes(kEof));
    }

    void prologueHoldsTheBuiltInFormats()
    {
        const QList<QByteArray> records = recordsOf(written([](XlsHandle) {}));
        QCOMPARE(records.size(), 25);
        QCOMPARE(hexBytes(records[0]), QByteArray("09 00 04 00 05 00 10 00"));
        QCOMPARE(hexBytes(records[1]), QByteArray("42 00 02 00 A8 03")); // code page 936, GBK
        QCOMPARE(hexBytes(records[2]), QByteArray("1F 00 02 00 15 00"));
        const QList<QByteArray> formats = {
            "General", "0", "0.00", "#,##0", "#,##0.00",
            fromHex("2F 22 24 2F 22 23 2C 23 23 30 5F 29 3B 2F 2F 28 2F 22 24 2F 22 23 2C 23 23 30 2F 2F 29"),
            fromHex("2F 22 24 2F 22 23 2C 23 23 30 5F 29 3B 5B 52 65 64 5D 2F 2F 28 2F 22 24 2F 22 23 2C 23 23 30 2F 2F 29"),
            fromHex("2F 22 24 2F 22 23 2C 23 23 30 2E 30 30 5F 29 3B 2F 2F 28 2F 22 24 2F 22 23 2C 23 23 30 2E 30 30 2F 2F 29"),
            fromHex("2F 22 24 2F 22 23 2C 23 23 30 2E 30 30 5F 29 3B 5B 52 65 64 5D 2F 2F 28 2F 22 24 2F 22 23 2C 23 23 30 2E"
                    " 30 30 2F 2F 29"),
            "0%", "0.00%", "0.00E+00", "m/d/yy", "d//-mmm//-yy", "d//-mmm", "mmm//-yy", "h:mm// AM/PM",
            "h:mm:ss// AM/PM", "h:mm", "h:mm:ss", "m/d/yy// h:mm",
        };
        for (int i = 0; i < formats.size(); ++i) {
            const QByteArray& text = formats[i];
            const QByteArray expected = fromHex("1E 00") + char(text.size() + 1) + '\0' + char(text.size()) + text;
            QCOMPARE(hexBytes(records[3 + i]), hexBytes(expected));
        }
        QCOMPARE(hexBytes(records[24]), hexBytes(kEof));
    }

    void records_data()
    {
        QTest::addColumn<CellWriter>("writer");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Chinese label") << CellWriter([](XlsHandle h) { XlsWriteLabel(h, 0, 13, QStringLiteral("合计金额")); })
                                       << QByteArray("04 00 10 00 00 00 0D 00 00 00 00 08 BA CF BC C6 BD F0 B6 EE");
        QTest::newRow("empty label") << CellWriter([](XlsHandle h) { XlsWriteLabel(h, 2, 1, QString()); })
                                     << QByteArray("04 00 08 00 02 00 01 00 00 00 00 00");
        QTest::newRow("largest integer") << CellWriter([](XlsHandle h) { XlsWriteInteger(h, 1, 0, 65535); })
                                         << QByteArray("02 00 09 00 01 00 00 00 00 00 00 FF FF");
        QTest::newRow("number") << CellWriter([](XlsHandle h) { XlsWriteNumber(h, 1, 4, 12.5); })
                                << QByteArray("03 00 0F 00 01 00 04 00 00 00 00 00 00 00 00 00 00 29 40");
        QTest::newRow("words low byte first") << CellWriter([](XlsHandle h) { XlsWriteInteger(h, 0x1234, 0xABCD, 0x0102); })
                                              << QByteArray("02 00 09 00 34 12 CD AB 00 00 00 02 01");
        QTest::newRow("caller format") << CellWriter([](XlsHandle h) { XlsWriteFormat(h, QStringLiteral("0.000")); })
                                       << QByteArray("1E 00 06 00 05 30 2E 30 30 30");
        QTest::newRow("font 1, format 2") << CellWriter([](XlsHandle h) {
            XlsSetFontFormat(1, 2);
            XlsWriteInteger(h, 0, 0, 7);
        }) << QByteArray("02 00 09 00 00 00 00 00 00 42 00 07 00");
        QTest::newRow("last font, last format") << CellWriter([](XlsHandle h) {
            XlsSetFontFormat(3, 63);
            XlsWriteInteger(h, 0, 0, 7);
        }) << QByteArray("02 00 09 00 00 00 00 00 00 FF 00 07 00");
        QTest::newRow("hidden and locked") << CellWriter([](XlsHandle h) {
            XlsSetProtection(true, true);
            XlsWriteInteger(h, 0, 0, 7);
        }) << QByteArray("02 00 09 00 00 00 00 00 C0 00 00 07 00");
        QTest::newRow("hidden, then locked") << CellWriter([](XlsHandle h) {
            XlsSetProtection(true, false);
            XlsWriteInteger(h, 0, 0, 7);
            XlsSetProtection(false, true);
            XlsWriteInteger(h, 0, 1, 7);
        }) << QByteArray("02 00 09 00 00 00 00 00 80 00 00 07 00 02 00 09 00 00 00 01 00 40 00 00 07 00");
        QTest::newRow("all style flags, centred") << CellWriter([](XlsHandle h) {
            XlsSetStyle(true, true, true, true, true, 2);
            XlsWriteLabel(h, 0, 0, QStringLiteral("x"));
        }) << QByteArray("04 00 09 00 00 00 00 00 00 00 FA 01 78");
        QTest::newRow("each style flag its own bit") << CellWriter([](XlsHandle h) {
            XlsSetStyle(true, false, true, false, true, 3);
            XlsWriteNumber(h, 0, 0, 0.0);
            XlsSetStyle(false, true, false, true, false, 5);
            XlsWriteNumber(h, 0, 1, 0.0);
        }) << QByteArray("03 00 0F 00 00 00 00 00 00 00 AB 00 00 00 00 00 00 00 00 "
                         "03 00 0F 00 00 00 01 00 00 00 55 00 00 00 00 00 00 00 00");
    }
    void records()
    {
        QFETCH(CellWriter, writer);
        QFETCH(QByteArray, bytes);
        QCOMPARE(hexBytes(callerRecords(writer)), bytes);
    }

    void attributesAreSharedAndResetByEveryBegin()
    {
        XlsSetFontFormat(1, 2);
        XlsSetProtection(true, true);
        XlsSetStyle(true, true, true, true, true, 2);
        XlsHandle first = XlsBegin(path(QStringLiteral("first.xls")));
        XlsWriteInteger(first, 0, 0, 1);
        XlsSetFontFormat(1, 2);
        XlsHandle second = XlsBegin(path(QStringLiteral("second.xls"))); // resets while the first is open
        XlsWriteInteger(first, 0, 1, 1);
        XlsSetStyle(true, true, true, true, true, 2);
        XlsEnd(second);
        XlsWriteInteger(first, 0, 2, 1); // XlsEnd of the other file leaves the bytes as they are
        XlsEnd(first);
        const QByteArray file = readBytes(path(QStringLiteral("first.xls")));
        QCOMPARE(hexBytes(file.mid(kPrologueBytes, 3 * 13)),
                 QByteArray("02 00 09 00 00 00 00 00 00 00 00 01 00 "
                            "02 00 09 00 00 00 01 00 00 00 00 01 00 "
                            "02 00 09 00 00 00 02 00 00 00 FA 01 00"));
    }

    void callerFormatIsIndex21()
    {
        const QList<QByteArray> records = recordsOf(written([](XlsHandle h) { XlsWriteFormat(h, QStringLiteral("0.000")); }));
        int formatIndex = -1;
        for (const QByteArray& record : records) {
            if (recordId(record) != 0x001E)
                continue;
            ++formatIndex;
            if (record.endsWith("0.000"))
                break;
        }
        QCOMPARE(formatIndex, 21);
    }

    void longTextIsCutAtWholeCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("keptBytes");
        QTest::newRow("one byte before Chinese") << "a" + QString(200, QChar(0x4E2D)) << 255; // 1 + 127 × 2
        QTest::newRow("Chinese would be split") << QString(200, QChar(0x4E2D)) << 254;
        QTest::newRow("exactly 255 bytes") << QString(255, u'x') << 255;
    }
    void longTextIsCutAtWholeCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, keptBytes);
        for (const CellWriter& writer : {CellWriter([&](XlsHandle h) { XlsWriteLabel(h, 0, 0, text); }),
                                         CellWriter([&](XlsHandle h) { XlsWriteFormat(h, text); })}) {
            const QByteArray record = callerRecords(writer);
            const QByteArray kept = gbk::encode(text).left(keptBytes);
            QVERIFY(record.endsWith(char(keptBytes) + kept));
            QCOMPARE(int(qFromLittleEndian<quint16>(record.constData() + 2)), int(record.size() - 4));
        }
    }

    void fileThatCannotBeCreatedIsReported_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("reason");
        QDir(m_dir.path()).mkdir(QStringLiteral("readonly"));
        QFile::setPermissions(path(QStringLiteral("readonly")), QFile::ReadOwner | QFile::ExeOwner);
        QVERIFY(writeBytes(path(QStringLiteral("plain")), "x"));
        QDir(m_dir.path()).mkdir(QStringLiteral("folder.xls"));
        QTest::newRow("missing folder") << path(QStringLiteral("missing/list.xls")) << "No such file or directory";
        QTest::newRow("file in place of the folder") << path(QStringLiteral("plain/list.xls")) << "Not a directory";
        QTest::newRow("folder of that name") << path(QStringLiteral("folder.xls")) << "Is a directory";
        QTest::newRow("read-only file system") << "/sys/quorvi-list.xls" << "";
        QTest::newRow("read-only folder") << path(QStringLiteral("readonly/list.xls")) << "Permission denied";
    }
    void fileThatCannotBeCreatedIsReported()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, reason);
        try {
            XlsEnd(XlsBegin(fileName));
            QFAIL("no EInOutError raised");
        } catch (const EInOutError& error) {
            const QString start = QStringLiteral("Cannot create file \"%1\". ").arg(fileName);
            QVERIFY2(error.message().startsWith(start) && error.message().size() > start.size(), qPrintable(error.message()));
            QVERIFY2(error.message().endsWith(reason), qPrintable(error.message()));
        }
    }

    void existingFileIsReplacedOnlyAtEnd()
    {
        const QString fileName = path(QStringLiteral("replaced.xls"));
        QVERIFY(writeBytes(fileName, "old contents"));
        XlsHandle handle = XlsBegin(fileName);
        XlsWriteInteger(handle, 0, 0, 1);
        QCOMPARE(readBytes(fileName), QByteArray("old contents"));
        XlsEnd(handle);
        QCOMPARE(readBytes(fileName).size(), kPrologueBytes + 13 + kEof.size());
    }

    void readOnlyFileInRefusingFolderStays()
    {
        const QString fileName = fileInNewFolder(QStringLiteral("kept"), "old contents", QFile::ReadOwner | QFile::ReadGroup);
        const RefusingFolder refusing(path(QStringLiteral("kept")));
        QString message;
        try {
            XlsEnd(XlsBegin(fileName));
        } catch (const EInOutError& error) {
            message = error.message();
        }
        QCOMPARE(message, QStringLiteral("Cannot create file \"%1\". Permission denied").arg(fileName));
        QCOMPARE(readBytes(fileName), QByteArray("old contents"));
    }

    // There is no room for a temporary file beside it, so the file itself takes the new contents.
    void writableFileInRefusingFolderIsWrittenInPlace()
    {
        const CellWriter cell = [](XlsHandle h) { XlsWriteLabel(h, 0, 0, QStringLiteral("交款单位")); };
        const QByteArray sheet = written(cell);
        const QString fileName = fileInNewFolder(QStringLiteral("in-place"), QByteArray("old contents ").repeated(400),
                                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        const ino_t inode = inodeOf(fileName);
        const RefusingFolder refusing(path(QStringLiteral("in-place")));
        XlsHandle handle = XlsBegin(fileName);
        cell(handle);
        XlsEnd(handle);
        QCOMPARE(hexBytes(readBytes(fileName)), hexBytes(sheet));
        QCOMPARE(inodeOf(fileName), inode);
        QCOMPARE(QDir(path(QStringLiteral("in-place"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("list.xls")});
    }

    // A file-size limit below the old file or the new sheet: the write is refused and the existing
    // file stays as it was, also written in place, where the limit is checked against the longer of
    // the old file and the new sheet before the first old byte changes.
    void failedWriteIsReported_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("folderRefusesNewFiles");
        QTest::addColumn<int>("rows");
        QTest::newRow("beside the file") << QStringLiteral("full") << false << 100;
        QTest::newRow("in place") << QStringLiteral("full-in-place") << true << 100;
        QTest::newRow("in place, a sheet shorter than the old file") << QStringLiteral("shorter-in-place") << true << 1;
    }
    void failedWriteIsReported()
    {
        QFETCH(QString, folder);
        QFETCH(bool, folderRefusesNewFiles);
        QFETCH(int, rows);
        const QByteArray old = QByteArray("old contents ").repeated(400);
        const QString fileName = fileInNewFolder(folder, old, QFile::ReadOwner | QFile::WriteOwner);
        std::optional<RefusingFolder> refusing;
        if (folderRefusesNewFiles)
            refusing.emplace(path(folder));
        QString message;
        {
            const FileSizeLimit fullDisk(1024);
            message = raisedBy([&] {
                XlsHandle handle = XlsBegin(fileName);
                for (int row = 0; row < rows; ++row)
                    XlsWriteLabel(handle, row, 0, QString(100, QChar(0x4E2D)));
                XlsEnd(handle);
            });
        }
        QCOMPARE(message, QStringLiteral("Cannot write file \"%1\". File too large").arg(fileName));
        QCOMPARE(QDir(path(folder)).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("list.xls")});
        QCOMPARE(readBytes(fileName), old);
    }

    // An existing sheet in a folder that refuses new files, which another program holds: after the
    // wait XlsBegin says that the file is in use, and the file stays as it was.
    void heldFileInRefusingFolderIsInUse()
    {
        const QString fileName = fileInNewFolder(QStringLiteral("held"), "old contents", QFile::ReadOwner | QFile::WriteOwner);
        const RefusingFolder refusing(path(QStringLiteral("held")));
        const HeldLock lock(fileName);
        QVERIFY(lock.held());
        QCOMPARE(raisedBy([&] { XlsEnd(XlsBegin(fileName)); }),
                 inUseMessage(fileName));
        QCOMPARE(readBytes(fileName), QByteArray("old contents"));
    }

    // A sheet written over an older file, or cut short by a full disk that has no room for the last
    // bytes, which the last piece handed to the file holds: what killed writes left beside the file
    // goes either way; a full disk raises the system's reason and leaves the older file as it was.
    void sheetOverAnOlderFile_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("written") << false;
        QTest::newRow("full disk") << true;
    }
    void sheetOverAnOlderFile()
    {
        QFETCH(bool, fullDisk);
        const QString name = path(QStringLiteral("older.xls"));
        const CellWriter cells = [](XlsHandle h) {
            for (int row = 0; row < 2000; ++row) // over one piece of 64 KB
                XlsWriteLabel(h, row, 0, QString(20, QChar(0x4E2D)));
        };
        const QByteArray sheet = written(cells, QStringLiteral("sheet.xls"));
        const WriteOverOlderFile outcome = writeOverOlderFile(name, fullDisk, [&] {
            XlsHandle handle = XlsBegin(name);
            cells(handle);
            XlsEnd(handle);
        });
        QCOMPARE(outcome.error, fullDisk ? QStringLiteral("Cannot write file \"%1\". File too large").arg(name) : QString());
        QCOMPARE(outcome.leftovers, QStringList());
        QCOMPARE(readBytes(name), fullDisk ? kOlderFile : sheet);
    }

    // A worksheet of about 1 KB in a folder without write bits, exported over on a full disk: the
    // error names the reason and the old worksheet stays byte for byte.
    void fullDiskInALockedFolderKeepsTheOldSheet_data()
    {
        LockedFolderOnFullDisk::addKindRows();
    }
    void fullDiskInALockedFolderKeepsTheOldSheet()
    {
        QFETCH(LockedFolderOnFullDisk::Kind, kind);
        const QByteArray older = written([](XlsHandle h) {
            for (int row = 0; row < 36; ++row)
                XlsWriteLabel(h, row, 0, QStringLiteral("旧列表"));
        });
        LockedFolderOnFullDisk disk(kind, QStringLiteral("list.xls"), older);
        LAY_OUT_OR_SKIP(disk);
        const QString error = disk.write([&] {
            XlsHandle handle = XlsBegin(disk.fileName());
            for (int row = 0; row < 2000; ++row)
                XlsWriteLabel(handle, row, 0, QString(20, QChar(0x4E2D)));
            XlsEnd(handle);
        });
        QCOMPARE(error, QStringLiteral("Cannot write file \"%1\". %2").arg(disk.fileName(), disk.reason()));
        QCOMPARE(readBytes(disk.fileName()), older);
    }

    // Debian's python3-xlrd, told no encoding, reads the texts, numbers and formats.
    void xlrdReadsTheCells()
    {
        const QString fileName = sheetForReaders();
        const char* script = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
cells = [[r, c, sheet.cell_type(r, c), sheet.cell_value(r, c)]
         for r in range(sheet.nrows) for c in range(sheet.ncols) if sheet.cell_type(r, c) != xlrd.XL_CELL_EMPTY]
xf = book.xf_list[sheet.cell_xf_index(2, 2)]
print(json.dumps({"cells": cells, "format": book.format_map[xf.format_key].format_str}))
)";
        QProcess reader;
        runReader(reader, QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), fileName},
                  "python3-xlrd");
        if (QTest::currentTestFailed())
            return;

        const QJsonObject seen = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
        const QJsonArray expected = {
            QJsonArray{0, 0, 1, QStringLiteral("交款单位")},
            QJsonArray{0, 1, 1, QStringLiteral("自动编号")},
            QJsonArray{0, 2, 1, QStringLiteral("合计金额")},
            QJsonArray{1, 0, 1, QStringLiteral("长沙市财政局")},
            QJsonArray{1, 1, 2, 65535},
            QJsonArray{1, 2, 2, 12.5},
            QJsonArray{2, 0, 1, QStringLiteral("西藏自治区畜牧兽医局（黄埔）")},
            QJsonArray{2, 1, 2, 7},
            QJsonArray{2, 2, 2, -0.125},
        };
        QCOMPARE(seen.value(QStringLiteral("cells")).toArray(), expected);
        QCOMPARE(seen.value(QStringLiteral("format")).toString(), QStringLiteral("0.000"));
    }

    // LibreOffice Calc, started once without a window, turns the file into CSV text. (It shows the
    // numbers of such a file in the general format, whatever format the cells name.)
    void calcReadsTheCells()
    {
        const QString fileName = sheetForReaders();
        const QString csvFolder = path(QStringLiteral("csv"));
        // Its own profile, so that runs side by side do not wait for each other's Calc.
        const QString profile = QUrl::fromLocalFile(path(QStringLiteral("calc-profile"))).toString();
        QProcess calc;
        // CSV options: fields parted by ',' (44), texts quoted with '"' (34), characters in UTF-8 (76).
        runReader(calc, QStringLiteral("soffice"),
                  {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                   QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                   QStringLiteral("--outdir"), csvFolder, fileName},
                  "libreoffice-calc-nogui");
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(QString::fromUtf8(readBytes(csvFolder + QStringLiteral("/readers.csv"))),
                 QStringLiteral("交款单位,自动编号,合计金额\n"
                                "长沙市财政局,65535,12.5\n"
                                "西藏自治区畜牧兽医局（黄埔）,7,-0.125\n"));
    }
};

QTEST_MAIN(TestXls)
#include "tst_xls.moc"
