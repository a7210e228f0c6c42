#include "FileReplacement.h"
#include "testsupport.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>
#include <optional>

#include <sys/stat.h>

Q_DECLARE_METATYPE(FileReplacement::InPlace)
Q_DECLARE_METATYPE(LockedFolderOnFullDisk::Kind)

namespace {

constexpr auto kFolderBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

ino_t inodeOf(const QString& name)
{
    struct stat status = {};
    stat(QFile::encodeName(name).constData(), &status);
    return status.st_ino;
}

// The content written in the given number of pieces; false when a step failed.
bool writeInPieces(FileReplacement& file, const QByteArray& content, int pieces)
{
    const qsizetype piece = content.size() / pieces + 1;
    for (qsizetype at = 0; at < content.size(); at += piece)
        if (!file.write(content.mid(at, piece)))
            return false;
    return true;
}

}

// The one way the program replaces a file: whole, in its place, or not at all with the system's
// reason; what killed writes left beside the file goes, nothing else.
class TestFileReplacement : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private slots:
    void cleanup()
    {
        QFile::setPermissions(m_dir.path(), kFolderBits);
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    // The old content stays until commit(); then the new one holds the name, and nothing else is
    // left in the folder.
    void replacesTheFileWhole_data()
    {
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("pieces");
        QTest::newRow("new file") << QByteArray() << QByteArray("[Judge]\nk=v\n") << 1;
        QTest::newRow("longer than the old, in pieces") << QByteArray("old") << QByteArray(70000, 'n') << 7;
        QTest::newRow("shorter than the old") << QByteArray(5000, 'o') << QByteArray("new") << 1;
        QTest::newRow("empty") << QByteArray("old") << QByteArray() << 1;
    }
    void replacesTheFileWhole()
    {
        QFETCH(QByteArray, old);
        QFETCH(QByteArray, content);
        QFETCH(int, pieces);
        const QString name = path(QStringLiteral("data.bin"));
        if (!old.isNull())
            QVERIFY(writeBytes(name, old));
        FileReplacement file(name);
        QVERIFY(file.open());
        QVERIFY(writeInPieces(file, content, pieces));
        QCOMPARE(readBytes(name), old);
        QVERIFY2(file.commit(), qPrintable(file.errorString()));
        QCOMPARE(file.errorString(), QString());
        QCOMPARE(readBytes(name).size(), content.size());
        QCOMPARE(readBytes(name), content);
        QCOMPARE(filesIn(m_dir.path()), QStringList{QStringLiteral("data.bin")});
    }

    void unfinishedReplacementLeavesTheOldFile()
    {
        const QString name = path(QStringLiteral("data.bin"));
        QVERIFY(writeBytes(name, "old"));
        {
            FileReplacement file(name);
            QVERIFY(file.open());
            QVERIFY(file.write("new content"));
        }
        QCOMPARE(readBytes(name), QByteArray("old"));
        QCOMPARE(filesIn(m_dir.path()), QStringList{QStringLiteral("data.bin")});
    }

    void permissionsAndLinksAreKept()
    {
        const QString name = path(QStringLiteral("data.bin"));
        const QString link = path(QStringLiteral("link.bin"));
        QVERIFY(writeBytes(name, "old"));
        constexpr auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QFile::setPermissions(name, permissions);
        QVERIFY(QFile::link(name, link));
        FileReplacement file(link);
        QVERIFY(file.open() && file.write("new") && file.commit());
        QCOMPARE(QFileInfo(link).symLinkTarget(), name);
        QCOMPARE(readBytes(name), QByteArray("new"));
        QCOMPARE(QFile::permissions(name) & ~(QFile::ReadUser | QFile::WriteUser), permissions);
    }

    // A full disk: every write up to the last bytes is checked, wherever the limit cuts. The old file
    // stays byte for byte, no temporary file is left, the reason is the system's, and later steps fail.
    void fullDiskLeavesTheOldFile_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("only the last byte finds no room") << 2999;
        QTest::newRow("cut inside the first piece") << 100;
        QTest::newRow("no room at all") << 0;
    }
    void fullDiskLeavesTheOldFile()
    {
        QFETCH(int, limit);
        const QString name = path(QStringLiteral("data.bin"));
        const QByteArray old = QByteArray("[Database]\nPassword=secret\n").repeated(200);
        QVERIFY(writeBytes(name, old));
        const QByteArray content(3000, 'n');
        FileReplacement file(name);
        bool written;
        bool committed;
        {
            const FileSizeLimit fullDisk{rlim_t(limit)};
            written = file.open() && writeInPieces(file, content, 3);
            committed = file.commit();
            QVERIFY(!file.write("more"));
        }
        QVERIFY(!written);
        QVERIFY(!committed);
        QCOMPARE(file.errorString(), QStringLiteral("File too large"));
        QCOMPARE(readBytes(name), old);
        QCOMPARE(filesIn(m_dir.path()), QStringList{QStringLiteral("data.bin")});
    }

    // The folder holds the old file "kept.dat" and a folder "folder.dat"; nothing of it changes.
    void refusedWritesChangeNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<bool>("fileWritable");
        QTest::addColumn<FileReplacement::InPlace>("inPlace");
        QTest::addColumn<QString>("reason");
        const auto never = FileReplacement::InPlace::Never;
        const auto inPlace = FileReplacement::InPlace::WhereFolderRefuses;
        const QString denied = QStringLiteral("Permission denied");
        QTest::newRow("folder without write bits") << "kept.dat" << false << true << never << denied;
        QTest::newRow("file without write bits") << "kept.dat" << true << false << inPlace << denied;
        QTest::newRow("neither has write bits") << "kept.dat" << false << false << inPlace << denied;
        QTest::newRow("new file in a folder without write bits") << "new.dat" << false << true << inPlace << denied;
        QTest::newRow("folder of that name") << "folder.dat" << true << true << never << "Is a directory";
        QTest::newRow("missing folder") << "missing/new.dat" << true << true << never << "No such file or directory";
        QTest::newRow("file in place of the folder") << "kept.dat/new.dat" << true << true << never << "Not a directory";
        QTest::newRow("no room in the name for a temporary file")
            << QString(250, QLatin1Char('x')) << true << true << never << "File name too long";
    }
    void refusedWritesChangeNothing()
    {
        QFETCH(QString, name);
        QFETCH(bool, folderWritable);
        QFETCH(bool, fileWritable);
        QFETCH(FileReplacement::InPlace, inPlace);
        QFETCH(QString, reason);
        const QString kept = path(QStringLiteral("kept.dat"));
        QVERIFY(writeBytes(kept, "old"));
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.dat")));
        if (!fileWritable)
            QFile::setPermissions(kept, QFile::ReadOwner | QFile::ReadGroup);
        const QStringList before = filesIn(m_dir.path());
        if (!folderWritable)
            QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);

        FileReplacement file(path(name), inPlace);
        QVERIFY(!file.open());
        QCOMPARE(file.errorString(), reason);
        QVERIFY(!file.write("new"));
        QVERIFY(!file.commit());
        QCOMPARE(file.errorString(), reason);
        QFile::setPermissions(m_dir.path(), kFolderBits);
        QCOMPARE(readBytes(kept), QByteArray("old"));
        QCOMPARE(filesIn(m_dir.path()), before);
    }

    // Where the folder refuses new files, the file itself takes the content when the writer allows it:
    // the same file, and a shorter content leaves nothing of a longer one behind it.
    void writesInPlaceWhereTheFolderRefuses()
    {
        const QString name = path(QStringLiteral("x.ini"));
        QVERIFY(writeBytes(name, "; note\n[Judge]\nk=1\n"));
        const ino_t inode = inodeOf(name);
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        for (const QByteArray& content : {QByteArray("; note\n[Judge]\nk=a longer value\n"), QByteArray("[J]\n")}) {
            FileReplacement file(name, FileReplacement::InPlace::WhereFolderRefuses);
            QVERIFY(file.open() && writeInPieces(file, content, 2));
            QVERIFY2(file.commit(), qPrintable(file.errorString()));
            QCOMPARE(readBytes(name), content);
        }
        QCOMPARE(inodeOf(name), inode);
        QCOMPARE(filesIn(m_dir.path()), QStringList{QStringLiteral("x.ini")});
    }

    // Where the folder refuses new files and the disk has no room for a longer content, the write in
    // place is refused before the first old byte changes; a content that fits in the room the old
    // one takes is still written.
    void fullDiskLeavesAFileWrittenInPlace_data()
    {
        QTest::addColumn<LockedFolderOnFullDisk::Kind>("kind");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("written");
        QTest::newRow("file-size limit, longer") << LockedFolderOnFullDisk::FileSizeLimitReached << 10000 << false;
        QTest::newRow("file-size limit, shorter") << LockedFolderOnFullDisk::FileSizeLimitReached << 10 << true;
        QTest::newRow("no space left, longer") << LockedFolderOnFullDisk::NoSpaceLeft << 10000 << false;
        QTest::newRow("no space left, shorter") << LockedFolderOnFullDisk::NoSpaceLeft << 10 << true;
    }
    void fullDiskLeavesAFileWrittenInPlace()
    {
        QFETCH(LockedFolderOnFullDisk::Kind, kind);
        QFETCH(int, length);
        QFETCH(bool, written);
        const QByteArray older = QByteArray("[Judge]\nss_czy=005\n").repeated(56);
        LockedFolderOnFullDisk disk(kind, QStringLiteral("list.xls"), older);
        QVERIFY2(disk.why().isEmpty(), qPrintable(disk.why()));
        const QByteArray content(length, 'n');
        FileReplacement file(disk.fileName(), FileReplacement::InPlace::WhereFolderRefuses);
        const QString error = disk.write([&] {
            if (!file.open() || !writeInPieces(file, content, 3) || !file.commit())
                throw file.error(QStringLiteral("write"));
        });
        QCOMPARE(error, written ? QString() : QStringLiteral("Cannot write file \"%1\". %2").arg(disk.fileName(), disk.reason()));
        QCOMPARE(readBytes(disk.fileName()), written ? content : older);
        QCOMPARE(disk.names(), QStringList{QStringLiteral("list.xls")});
    }

    // Only the temporary files of killed replacements go: hidden, the file's own name, the program's
    // mark and six letters or digits, and held by no writer. Nothing else, whatever its name, and
    // nothing in a folder without write bits.
    void staleTemporaryFilesAreRemoved()
    {
        const QDir folder(m_dir.path());
        const QString settings = folder.filePath(QStringLiteral("quorvi.ini"));
        const QStringList stale = {QStringLiteral(".quorvi.ini.quorvi-tmp-AbCd12"), QStringLiteral(".quorvi.ini.quorvi-tmp-zzzzzz")};
        QStringList others = {QStringLiteral("quorvi.ini"),
                              QStringLiteral("quorvi.ini.quorvi-tmp-AbCd12"),
                              QStringLiteral(".quorvi.ini.quorvi-tmp-AbCd1"),
                              QStringLiteral(".quorvi.ini.quorvi-tmp-AbCd123"),
                              QStringLiteral(".quorvi.ini.quorvi-tmp-AbC_12"),
                              QStringLiteral(".Quorvi.ini.quorvi-tmp-AbCd12"),
                              QStringLiteral(".other.ini.quorvi-tmp-AbCd12"),
                              QStringLiteral(".quorvi.ini.quorvi-tmp-AbCd12.bak")};
        for (const QString& name : StaleTemporaries::operatorsNames(settings))
            others << QFileInfo(name).fileName();
        for (const QString& name : stale + others)
            QVERIFY(writeBytes(folder.filePath(name), "[Database]\nPassword=secret\n"));
        QVERIFY(folder.mkdir(QStringLiteral(".quorvi.ini.quorvi-tmp-Folder")));
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("quorvi.ini.bak")),
                            folder.filePath(QStringLiteral(".quorvi.ini.quorvi-tmp-LinkTo"))));
        const QStringList before = filesIn(folder.path());

        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
        FileReplacement::removeStaleTemporaries(settings);
        QFile::setPermissions(folder.path(), kFolderBits);
        QCOMPARE(filesIn(folder.path()), before);

        FileReplacement::removeStaleTemporaries(settings);
        QStringList after = before;
        for (const QString& name : stale)
            QVERIFY2(after.removeOne(name), qPrintable(name));
        QCOMPARE(filesIn(folder.path()), after);
    }

    // Two writers of one file at once (two copies of the program): neither takes the other's
    // temporary file away, both succeed, and the last to finish gives the file its content.
    void twoWritersOfOneFileBothSucceed()
    {
        const QString name = path(QStringLiteral("kbtDemo.mdb"));
        QVERIFY(writeBytes(name, "old"));
        FileReplacement first(name);
        FileReplacement second(name);
        QVERIFY(first.open() && first.write("first, "));
        QVERIFY(second.open() && second.write("second"));
        QVERIFY(QFileInfo::exists(first.temporaryFileName()));
        QVERIFY2(first.write("still writing") && first.commit(), qPrintable(first.errorString()));
        QCOMPARE(readBytes(name), QByteArray("first, still writing"));
        QVERIFY2(second.commit(), qPrintable(second.errorString()));
        QCOMPARE(readBytes(name), QByteArray("second"));
        QCOMPARE(filesIn(m_dir.path()), QStringList{QStringLiteral("kbtDemo.mdb")});
    }

    // Every write of a file clears what killed writes of that file left, whether it succeeds or not.
    void writingRemovesStaleTemporaryFiles_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("written") << -1;
        QTest::newRow("full disk") << 10;
    }
    void writingRemovesStaleTemporaryFiles()
    {
        QFETCH(int, limit);
        const QString name = path(QStringLiteral("kbtDemo.mdb"));
        QVERIFY(writeBytes(name, QByteArray(8000, 'd')));
        const StaleTemporaries stale(name);
        FileReplacement file(name);
        {
            std::optional<FileSizeLimit> fullDisk;
            if (limit >= 0)
                fullDisk.emplace(rlim_t(limit));
            QCOMPARE(file.open() && file.write(QByteArray(100, 'n')) && file.commit(), limit < 0);
        }
        QCOMPARE(stale.mistakes(), QStringList());
        QCOMPARE(readBytes(name), QByteArray(limit < 0 ? QByteArray(100, 'n') : QByteArray(8000, 'd')));
    }
};

QTEST_GUILESS_MAIN(TestFileReplacement)
#include "tst_filereplacement.moc"
