#include "FileReplacement.h"
#include "filelock.h"
#include "testsupport.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

Q_DECLARE_METATYPE(FileReplacement::InPlace)
Q_DECLARE_METATYPE(LockedFolderOnFullDisk::Kind)
Q_DECLARE_METATYPE(HeldLock::Kind)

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

// Adds " and new" to the file's content, which is read under the write's own lock, writing in place
// where the folder refuses new files; raises the write's error.
void addToTheFile(const QString& name)
{
    FileReplacement file(name, FileReplacement::InPlace::WhereFolderRefuses);
    QByteArray content;
    if (!file.open() || !file.readOldContent(content) || !file.write(content + " and new") || !file.commit())
        throw file.error(QStringLiteral("write"));
}

}

// The one way the program replaces a file: whole, in its place, or not at all with the system's
// reason; what killed writes left beside the file goes, nothing else.
class TestFileReplacement : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // In the order of QStringList::sort: a temporary file's random letters differ in case.
    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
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
        QTest::newRow("name longer than the system holds")
            << QString(256, QLatin1Char('x')) << true << true << never << "File name too long";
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

    // Where the folder refuses new files, the file itself takes the content when the writer allows it,
    // also where the file system has no fallocate: the same file, at the new content's size, so that
    // a shorter content leaves nothing of a longer one behind it, nor the blanks that a killed write
    // left.
    void writesInPlaceWhereTheFolderRefuses_data()
    {
        QTest::addColumn<bool>("fallocate");
        QTest::newRow("fallocate") << true;
        QTest::newRow("file system without fallocate") << false;
    }
    void writesInPlaceWhereTheFolderRefuses()
    {
        QFETCH(bool, fallocate);
        const QString name = path(QStringLiteral("x.ini"));
        QVERIFY(writeBytes(name, "; note\n[Judge]\nk=1\n" + QByteArray(40, ' ')));
        const ino_t inode = inodeOf(name);
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        std::optional<FallocateRefusal> noFallocate;
        if (!fallocate)
            noFallocate.emplace();
        for (const QByteArray& content : {QByteArray("; note\n[Judge]\nk=a longer value\n"), QByteArray("[J]\n"),
                                          QByteArray("[Judge]\n").repeated(500)}) {
            FileReplacement file(name, FileReplacement::InPlace::WhereFolderRefuses);
            QVERIFY(file.open() && writeInPieces(file, content, 2));
            QVERIFY2(file.commit(), qPrintable(file.errorString()));
            QCOMPARE(readBytes(name), content);
        }
        QCOMPARE(inodeOf(name), inode);
        QCOMPARE(filesIn(m_dir.path()), QStringList{QStringLiteral("x.ini")});
    }

    // A write in place holds the file's lock from its start, when it reads the old content, until its
    // last byte is on the disk: readers, who take the shared lock, and other writers wait.
    void writeInPlaceHoldsTheLockUntilItsLastByte()
    {
        const QString name = path(QStringLiteral("x.ini"));
        QVERIFY(writeBytes(name, "old"));
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        const int reader = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
        const auto closeReader = qScopeGuard([&] { ::close(reader); });
        const auto lockFree = [&] {
            const bool free = ::flock(reader, LOCK_SH | LOCK_NB) == 0;
            ::flock(reader, LOCK_UN);
            return free;
        };
        FileReplacement file(name, FileReplacement::InPlace::WhereFolderRefuses);
        QVERIFY(file.open());
        QVERIFY(!lockFree());
        QByteArray old;
        QVERIFY(file.readOldContent(old));
        QCOMPARE(old, QByteArray("old"));
        QVERIFY(file.write(old + " and new"));
        QVERIFY(!lockFree());
        QVERIFY(file.commit());
        QVERIFY(lockFree());
        QVERIFY(readWholeFile(name, old));
        QCOMPARE(old, QByteArray("old and new"));
    }

    // Where the folder refuses new files and the disk has no room for a longer content, the write in
    // place is refused before the first old byte changes, also where the file system has no
    // fallocate and the room is claimed by writing past the old end. A content that fits in the room
    // the old one takes is still written: a shorter one, and on the full disk a longer one that stays
    // within the old file's last page, whose room is claimed without a byte more of the disk.
    void fullDiskLeavesAFileWrittenInPlace_data()
    {
        using Disk = LockedFolderOnFullDisk;
        QTest::addColumn<Disk::Kind>("kind");
        QTest::addColumn<bool>("fallocate");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("written");
        for (const bool fallocate : {true, false}) {
            const char* system = fallocate ? "" : ", without fallocate";
            QTest::addRow("file-size limit, longer%s", system) << Disk::FileSizeLimitReached << fallocate << 10000 << false;
            QTest::addRow("no space left, longer%s", system) << Disk::NoSpaceLeft << fallocate << 10000 << false;
            QTest::addRow("no space left, longer within the last page%s", system) << Disk::NoSpaceLeft << fallocate << 4000 << true;
        }
        // A shorter content claims no room, with or without fallocate.
        QTest::addRow("file-size limit, shorter") << Disk::FileSizeLimitReached << true << 10 << true;
        QTest::addRow("no space left, shorter") << Disk::NoSpaceLeft << true << 10 << true;
    }
    void fullDiskLeavesAFileWrittenInPlace()
    {
        QFETCH(LockedFolderOnFullDisk::Kind, kind);
        QFETCH(bool, fallocate);
        QFETCH(int, length);
        QFETCH(bool, written);
        const QByteArray older = QByteArray("[Judge]\nss_czy=005\n").repeated(56);
        LockedFolderOnFullDisk disk(kind, QStringLiteral("list.xls"), older);
        LAY_OUT_OR_SKIP(disk);
        std::optional<FallocateRefusal> noFallocate;
        if (!fallocate)
            noFallocate.emplace();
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

    // A write in place checks the file-size limit against the longer of the old and the new length
    // before the first old byte changes: beyond the limit even an old byte cannot be written again,
    // so a shorter content over a longer file would leave the old file's end behind it. The file is
    // either written whole or left byte for byte.
    void sizeLimitLeavesAFileWrittenInPlaceWholeOrAsItWas_data()
    {
        QTest::addColumn<int>("oldLength");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("written");
        QTest::newRow("shorter, limit below the old length") << 9000 << 300 << 4096 << false;
        QTest::newRow("shorter, limit at the old length") << 9000 << 300 << 9000 << true;
        QTest::newRow("as long, limit below both") << 5000 << 5000 << 4096 << false;
        QTest::newRow("longer, limit below the new length") << 300 << 9000 << 4096 << false;
        QTest::newRow("longer, limit at the new length") << 300 << 9000 << 9000 << true;
    }
    void sizeLimitLeavesAFileWrittenInPlaceWholeOrAsItWas()
    {
        QFETCH(int, oldLength);
        QFETCH(int, length);
        QFETCH(int, limit);
        QFETCH(bool, written);
        const QString name = path(QStringLiteral("quorvi.ini"));
        const QByteArray older = "[Judge]\nss_czy=" + QByteArray(oldLength - 30, 'o') + "\n[Tail]\nk=1\n";
        const QByteArray content = "[Judge]\nss_czy=ceo\n" + QByteArray(length - 19, 'n');
        QVERIFY(writeBytes(name, older));
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        FileReplacement file(name, FileReplacement::InPlace::WhereFolderRefuses);
        bool committed;
        {
            const FileSizeLimit fullDisk{rlim_t(limit)};
            committed = file.open() && file.write(content) && file.commit();
        }
        QCOMPARE(committed, written);
        QCOMPARE(file.errorString(), written ? QString() : QStringLiteral("File too large"));
        QCOMPARE(readBytes(name), written ? content : older);
    }

    // A copy-on-write file system that runs full midway through a write in place: the error says
    // that the file may now be incomplete.
    void writeInPlaceFailingMidwaySaysTheFileMayBeIncomplete()
    {
        const QString name = path(QStringLiteral("list.xls"));
        QVERIFY(writeBytes(name, QByteArray(20000, 'o')));
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        FileReplacement file(name, FileReplacement::InPlace::WhereFolderRefuses);
        bool committed;
        {
            const CopyOnWriteFullDisk fullDisk;
            committed = file.open() && file.write(QByteArray(12000, 'n')) && file.commit();
        }
        QVERIFY(!committed);
        QCOMPARE(file.error(QStringLiteral("write")).message(),
                 QStringLiteral("Cannot write file \"%1\". No space left on device; the file may now be incomplete").arg(name));
    }

    // Another program holding the file's lock, as a copy of the program stopped amid a write holds
    // it: readers wait for an exclusive lock and writers for any, at most the wait, then the file is
    // in use; nothing of it changes, and the wait is shown for as long as it lasts. A write beside
    // the file takes the shared lock only to read the old content.
    void lockHeldByAnotherProgram_data()
    {
        QTest::addColumn<HeldLock::Kind>("holder");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("refused");
        QTest::newRow("read, exclusive holder") << HeldLock::Exclusive << "read" << true;
        QTest::newRow("read, shared holder") << HeldLock::Shared << "read" << false;
        QTest::newRow("write in place, exclusive holder") << HeldLock::Exclusive << "write in place" << true;
        QTest::newRow("write in place, shared holder") << HeldLock::Shared << "write in place" << true;
        QTest::newRow("write beside, exclusive holder") << HeldLock::Exclusive << "write beside" << true;
        QTest::newRow("write beside, shared holder") << HeldLock::Shared << "write beside" << false;
    }
    void lockHeldByAnotherProgram()
    {
        QFETCH(HeldLock::Kind, holder);
        QFETCH(QString, operation);
        QFETCH(bool, refused);
        const QString name = path(QStringLiteral("quorvi.ini"));
        QVERIFY(writeBytes(name, "old"));
        if (operation == QLatin1String("write in place"))
            QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        QList<bool> shown;
        const auto indicator = filelock::setWaitIndicator([&](bool waiting) { shown << waiting; });
        const auto restore = qScopeGuard([&] { filelock::setWaitIndicator(indicator); });
        const HeldLock lock(name, holder);
        QVERIFY(lock.held());
        QString error;
        try {
            if (operation == QLatin1String("read")) {
                QByteArray content;
                QVERIFY(readWholeFile(name, content));
                QCOMPARE(content, QByteArray("old"));
            } else {
                addToTheFile(name);
            }
        } catch (const EInOutError& raised) {
            QVERIFY(raised.fileInUse());
            error = raised.message();
        }
        QCOMPARE(error, refused ? inUseMessage(name) : QString());
        QCOMPARE(shown, refused ? QList<bool>({true, false}) : QList<bool>());
        QCOMPARE(readBytes(name), QByteArray(refused || operation == QLatin1String("read") ? "old" : "old and new"));
        QCOMPARE(filesIn(m_dir.path()), QStringList{QStringLiteral("quorvi.ini")});
    }

    // A lock let go within the wait is taken: the read or the write goes on.
    void lockLetGoWithinTheWaitIsTaken_data()
    {
        QTest::addColumn<bool>("read");
        QTest::newRow("read") << true;
        QTest::newRow("write in place") << false;
    }
    void lockLetGoWithinTheWaitIsTaken()
    {
        QFETCH(bool, read);
        const QString name = path(QStringLiteral("quorvi.ini"));
        QVERIFY(writeBytes(name, "old"));
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        HeldLock lock(name);
        QVERIFY(lock.held());
        lock.letGoAfter(std::chrono::milliseconds(200));
        if (read) {
            QByteArray content;
            QVERIFY(readWholeFile(name, content));
        } else {
            QCOMPARE(raisedBy([&] { addToTheFile(name); }), QString());
        }
        QCOMPARE(readBytes(name), QByteArray(read ? "old" : "old and new"));
    }

    // Every name that the system holds can be written, up to its longest (255 bytes here): the
    // temporary file takes as much of the name as fits beside the program's mark, cut to whole
    // characters. What killed writes of such a file left is removed; nothing else is, the temporary
    // files of a name cut elsewhere and the one of a second writer at work among them.
    void longNamesAreWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("the longest name") << QString(251, QLatin1Char('x')) + QStringLiteral(".PDF");
        QTest::newRow("one byte too many for a whole name beside the mark") << QString(237, QLatin1Char('x'));
        QTest::newRow("payer of 80 chinese characters, 246 bytes")
            << QStringLiteral("湖南省长沙市财政局非税收入征收管理").repeated(5).left(80) + QStringLiteral("_1.PDF");
        QTest::newRow("characters of four bytes at the cut") << QLatin1Char('a') + QStringLiteral("𠮷").repeated(62) + QStringLiteral(".PDF");
    }
    void longNamesAreWritten()
    {
        QFETCH(QString, name);
        const QString target = path(name);
        QVERIFY(writeBytes(target, "old"));
        FileReplacement file(target);
        QVERIFY2(file.open(), qPrintable(file.errorString()));
        const QString temporary = QFileInfo(file.temporaryFileName()).fileName();
        QVERIFY2(QFile::encodeName(temporary).size() <= 255, qPrintable(temporary));
        const QString stem = temporary.chopped(6);
        QVERIFY2(stem.startsWith(QLatin1Char('.')) && stem.endsWith(QStringLiteral(".quorvi-tmp-")), qPrintable(temporary));
        const QString taken = stem.mid(1).chopped(12);
        QVERIFY(name.startsWith(taken) && taken.size() < name.size());
        QVERIFY(!taken.back().isHighSurrogate());
        QVERIFY2(file.write("new") && file.commit(), qPrintable(file.errorString()));
        QCOMPARE(readBytes(target), QByteArray("new"));
        QCOMPARE(filesIn(m_dir.path()), QStringList{name});

        const QStringList stale{stem + QStringLiteral("QxWv12"), stem + QStringLiteral("abcdef")};
        const QString shorter = QLatin1Char('.') + taken.chopped(taken.back().isLowSurrogate() ? 2 : 1) + QStringLiteral(".quorvi-tmp-");
        QStringList others{name, stem + QStringLiteral("AbCd1"), stem.mid(1) + QStringLiteral("AbCd12"), shorter + QStringLiteral("AbCd12")};
        for (const QString& other : stale + others)
            QVERIFY(writeBytes(path(other), "left by a killed write"));
        FileReplacement secondWriter(target);
        QVERIFY(secondWriter.open());
        others << QFileInfo(secondWriter.temporaryFileName()).fileName();
        FileReplacement::removeStaleTemporaries(target);
        others.sort();
        QCOMPARE(filesIn(m_dir.path()), others);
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

    // For a user who may write the file but not read it (mode 0200), as its temporary files are: the
    // one a killed write left goes, the one a writer at work holds stays. The administrator reads any
    // file, so where the test runs as the administrator, the sweep runs as the user nobody.
    void writeOnlyTemporaryFilesAreRemoved()
    {
        QTemporaryDir dir;
        const QString name = QDir(dir.path()).filePath(QStringLiteral("quorvi.ini"));
        QVERIFY(writeBytes(name, "[Judge]\n"));
        QFile::setPermissions(name, QFile::WriteOwner);
        FileReplacement writer(name);
        QVERIFY(writer.open());
        const QString stale = QDir(dir.path()).filePath(QStringLiteral(".quorvi.ini.quorvi-tmp-QxWv12"));
        QVERIFY(writeBytes(stale, "left by a killed write"));
        QFile::setPermissions(stale, QFile::WriteOwner);
        QCOMPARE(QFile::permissions(writer.temporaryFileName()) & ~(QFile::ReadUser | QFile::WriteUser), QFile::WriteOwner);
        const QString kept = QFileInfo(writer.temporaryFileName()).fileName();

        if (geteuid() != 0) {
            FileReplacement::removeStaleTemporaries(name);
        } else {
            constexpr uid_t nobody = 65534; // user and group
            for (const QString& file : {dir.path(), name, stale, writer.temporaryFileName()})
                QCOMPARE(::chown(QFile::encodeName(file).constData(), nobody, nobody), 0);
            const pid_t sweeper = ::fork();
            if (sweeper == 0) {
                if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                    ::_exit(2);
                FileReplacement::removeStaleTemporaries(name);
                ::_exit(0);
            }
            int status = -1;
            QCOMPARE(::waitpid(sweeper, &status, 0), sweeper);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        QCOMPARE(filesIn(dir.path()), (QStringList{kept, QStringLiteral("quorvi.ini")}));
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
