/*
 * Test helpers that change the process's surroundings for as long as an object lives: the time
 * zone, the file-size limit, fallocate refusals, short pwrites that mimic a full disk, a held
 * flock, a small tmpfs disk and a folder without write bits. Each holder sets its condition in its
 * constructor and restores it in its destructor, so its life must span the write under test. The
 * fallocate and pwrite replacements are switched by counters shared by all threads. The remaining
 * functions read and write whole files, turn the program's exceptions into text and check that
 * stale temporaries are removed.
 */
#include "testsupport.h"

#include "errors.h"
#include "filelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <ctime>
#include <optional>

// Polls on the event loop: while no modal widget is active, each turn schedules another, so the
// action runs on the first turn with a modal dialog up, and the polling never stops if none
// appears.
void whenModal(std::function<void(QWidget* dialog)> action)
{
    QTimer::singleShot(0, [action] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) {
            whenModal(action); // the dialog is not up yet: try again on the next turn
            return;
        }
        action(dialog);
    });
}

// Keeps apart whether TZ was set and what it held, since an empty TZ and no TZ differ; tzset makes
// the C library reread the zone at once.
ZoneScope::ZoneScope(const QByteArray& zone) : m_previous(qgetenv("TZ")), m_hadZone(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

ZoneScope::~ZoneScope()
{
    if (m_hadZone)
        qputenv("TZ", m_previous);
    else
        qunsetenv("TZ");
    tzset();
}

// Only when asked to ignore SIGXFSZ does it install SIG_IGN and keep the old handler; otherwise
// the signal keeps its default action, which ends the process on a write past the limit.
FileSizeLimit::FileSizeLimit(rlim_t bytes, Signal signal)
    : m_signal(signal), m_oldHandler(signal == IgnoreSignal ? std::signal(SIGXFSZ, SIG_IGN) : SIG_DFL)
{
    // The old limits are kept whole and the hard limit is carried over, so only the soft limit
    // changes and the destructor restores both.
    getrlimit(RLIMIT_FSIZE, &m_old);
    const rlimit limit{bytes, m_old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_old);
    if (m_signal == IgnoreSignal)
        std::signal(SIGXFSZ, m_oldHandler);
}

namespace {
// Counts live FallocateRefusal objects, so refusals nest: fallocate refuses while any one of them
// is alive.
std::atomic<int> fallocateRefusals{0};
}

FallocateRefusal::FallocateRefusal() { ++fallocateRefusals; }
FallocateRefusal::~FallocateRefusal() { --fallocateRefusals; }

// Takes the place of the C library's fallocate in the executable.
extern "C" int fallocate(int descriptor, int mode, off_t offset, off_t length)
{
    // Refused with EOPNOTSUPP, as on a file system without fallocate; otherwise the system call
    // itself is made, since this function stands in for the library's symbol.
    if (fallocateRefusals > 0) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return int(::syscall(SYS_fallocate, descriptor, mode, offset, length));
}

namespace {
// While any CopyOnWriteFullDisk lives, a pwrite over bytes a file already has succeeds only within
// its first kCopyOnWriteRoom bytes.
std::atomic<int> copyOnWriteFullDisks{0};
constexpr off_t kCopyOnWriteRoom = 4096;
}

CopyOnWriteFullDisk::CopyOnWriteFullDisk() { ++copyOnWriteFullDisks; }
CopyOnWriteFullDisk::~CopyOnWriteFullDisk() { --copyOnWriteFullDisks; }

// Takes the place of the C library's pwrite in the executable.
extern "C" ssize_t pwrite(int descriptor, const void* bytes, size_t size, off_t offset)
{
    struct stat status{};
    // Only writes that start inside the file's current size are limited; writes at or past its end
    // go through. For example, on a 10000-byte file a write of 8192 bytes at offset 0 is cut to
    // 4096, and a write at offset 4096 fails with ENOSPC.
    if (copyOnWriteFullDisks > 0 && ::fstat(descriptor, &status) == 0 && offset < status.st_size) {
        if (offset >= kCopyOnWriteRoom) {
            errno = ENOSPC;
            return -1;
        }
        size = std::min(size, size_t(kCopyOnWriteRoom - offset));
    }
    return ssize_t(::syscall(SYS_pwrite64, descriptor, bytes, size, offset));
}

// Opens the file read-only and tries the lock without waiting. If the file is missing or another
// holder has the lock, the descriptor ends as -1. The program's lock wait is set to 300 ms, and
// the value this replaces is kept for the destructor.
HeldLock::HeldLock(const QString& fileName, Kind kind)
    : m_descriptor(::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC)),
      m_wait(filelock::setWaitForTests(std::chrono::milliseconds(300)))
{
    if (m_descriptor >= 0 && ::flock(m_descriptor, (kind == Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
}

HeldLock::~HeldLock()
{
    // The letting-go thread is joined first, so the lock is released and that thread is done
    // before the wait is set back.
    if (m_letGo.joinable())
        m_letGo.join();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    filelock::setWaitForTests(m_wait);
}

// Hands the descriptor to a thread that closes it after the delay, which releases the lock, and
// leaves -1 here so the destructor closes nothing. Meanwhile the wait is the normal kLockWait
// rather than the short one.
void HeldLock::letGoAfter(std::chrono::milliseconds delay)
{
    filelock::setWaitForTests(filelock::kLockWait);
    m_letGo = std::thread([descriptor = std::exchange(m_descriptor, -1), delay] {
        std::this_thread::sleep_for(delay);
        ::close(descriptor);
    });
}

namespace {
// A 256 KiB tmpfs that only its owner may enter.
constexpr char kSmallDiskOptions[] = "size=256k,mode=0700";
}

// The mount point's name carries the process id and this object's address, so two disks alive at
// once do not share one. Mounting in this process comes first, and the helper is tried only if
// that fails. m_why is set only when both fail, and it then joins both reasons.
SmallDisk::SmallDisk()
    : m_mountPoint(QDir::temp().filePath(
          QStringLiteral("quorvi-small-disk-%1-%2").arg(QCoreApplication::applicationPid()).arg(quintptr(this))))
{
    QDir().mkpath(m_mountPoint);
    const QString notHere = mountHere();
    if (notHere.isEmpty())
        return;
    const QString notThroughHelper = mountThroughHelper();
    if (!notThroughHelper.isEmpty())
        m_why = QStringLiteral("no tmpfs can be mounted here: %1; nor by a helper in a user namespace: %2")
                    .arg(notHere, notThroughHelper);
}

QString SmallDisk::mountHere()
{
    // A mount namespace of this process's own, so that the disk goes when the process ends however
    // it ends, and nothing of it reaches the machine's other processes.
    static const int separated = [] {
        // Being static, the unshare and the private remount of / happen once per process, and each
        // later disk reuses the result, 0 or an errno; private mounts do not spread to the
        // machine's shared mounts.
        if (::unshare(CLONE_NEWNS) != 0)
            return errno;
        return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : errno;
    }();
    if (separated != 0)
        return qt_error_string(separated);
    if (::mount("tmpfs", QFile::encodeName(m_mountPoint).constData(), "tmpfs", 0, kSmallDiskOptions) != 0)
        return qt_error_string(errno);
    m_path = m_mountPoint;
    return {};
}

QString SmallDisk::mountThroughHelper()
{
    // The helper says "mounted" once the disk is there, then reads its input until this process
    // closes it, in the destructor or by ending.
    m_helper = std::make_unique<QProcess>();
    // The helper maps this user to root in a new user namespace so that it may mount; "$0" is the
    // mount point, passed as the next argument.
    m_helper->start(QStringLiteral("unshare"),
                    {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                     QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("mount -t tmpfs -o %1 tmpfs \"$0\" && echo mounted && exec cat >/dev/null")
                         .arg(QLatin1String(kSmallDiskOptions)),
                     m_mountPoint});
    if (m_helper->waitForReadyRead(10000) && m_helper->readLine().trimmed() == "mounted") {
        // The disk exists only in the helper's mount namespace, so it is reached through the
        // helper's root under /proc.
        m_path = QStringLiteral("/proc/%1/root%2").arg(m_helper->processId()).arg(m_mountPoint);
        return {};
    }
    // On failure the reason is the helper's error output, or QProcess's own error text when there
    // is none.
    m_helper->kill();
    m_helper->waitForFinished(10000);
    const QString helperSaid = QString::fromLocal8Bit(m_helper->readAllStandardError()).trimmed();
    const QString why = helperSaid.isEmpty() ? m_helper->errorString() : helperSaid;
    m_helper.reset();
    return why;
}

SmallDisk::~SmallDisk()
{
    // Closing the helper's input ends its cat, and with the helper go its namespace and disk; the
    // helper is killed if it does not end within the wait.
    if (m_helper) {
        m_helper->closeWriteChannel();
        if (!m_helper->waitForFinished(10000))
            m_helper->kill();
        m_helper->waitForFinished(10000);
    } else if (mounted()) {
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
    }
    QDir().rmdir(m_mountPoint);
}

QString SmallDisk::filePath(const QString& name) const { return QDir(m_path).filePath(name); }

// Fills the disk in 4096-byte blocks, then one byte at a time, so not even one byte of room is
// left; unbuffered, each write reaches the file at once and fails when the disk is full.
void SmallDisk::fill()
{
    QFile filler(filePath(QStringLiteral(".filler")));
    if (!filler.open(QIODevice::Append | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'f');
    while (filler.write(block) > 0) {
    }
    const QByteArray byte(1, 'f');
    while (filler.write(byte) > 0) {
    }
}

// Adds one data row per kind, so a test runs once under a file-size limit and once on a full disk.
void LockedFolderOnFullDisk::addKindRows()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("file-size limit") << FileSizeLimitReached;
    QTest::newRow("no space left") << NoSpaceLeft;
}

// For NoSpaceLeft the folder lies on a new small disk, and if that disk cannot be had,
// m_unavailable says why and nothing is laid out. Otherwise the folder and file are made, the
// folder loses its write bits, and only then is the disk filled, so the file exists before the
// room runs out.
LockedFolderOnFullDisk::LockedFolderOnFullDisk(Kind kind, const QString& name, const QByteArray& older) : m_kind(kind)
{
    if (kind == NoSpaceLeft) {
        m_smallDisk = std::make_unique<SmallDisk>();
        m_unavailable = m_smallDisk->why();
    }
    m_folder = m_smallDisk ? m_smallDisk->filePath(QStringLiteral("locked")) : m_plainDisk.filePath(QStringLiteral("locked"));
    m_fileName = QDir(m_folder).filePath(name);
    if (!m_unavailable.isEmpty())
        return;
    if (!QDir().mkpath(m_folder) || !writeBytes(m_fileName, older))
        m_why = QStringLiteral("cannot lay out ") + m_fileName;
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner);
    if (m_smallDisk)
        m_smallDisk->fill();
}

LockedFolderOnFullDisk::~LockedFolderOnFullDisk()
{
    // Gives the owner write permission back, so the temporary folder can be removed.
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The system error text each kind makes a failed write report.
QString LockedFolderOnFullDisk::reason() const
{
    return m_kind == NoSpaceLeft ? QStringLiteral("No space left on device") : QStringLiteral("File too large");
}

// Under the file-size limit, the limit is the file's present size: the write may rewrite the file
// up to that size, but the first byte past it fails.
QString LockedFolderOnFullDisk::write(const std::function<void()>& write)
{
    std::optional<FileSizeLimit> limit;
    if (m_kind == FileSizeLimitReached)
        limit.emplace(rlim_t(QFileInfo(m_fileName).size()));
    return raisedBy(write);
}

QStringList LockedFolderOnFullDisk::names() const
{
    // Lists every entry, hidden ones included, so leftover temporary files show.
    return QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Upper-case hex with a space between bytes; fromHex drops the spaces, so the two functions
// round-trip.
QByteArray hexBytes(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper();
}

QByteArray fromHex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Names an operator might give files beside the settings, some close to the temporary names, which
// mistakes reports if a start removes them.
QStringList StaleTemporaries::operatorsNames(const QString& fileName)
{
    const QFileInfo file(fileName);
    QStringList names;
    for (const char* ending : {".backup", ".BACKUP", ".before", ".bak", ".orig", ".abcdef", ".AbCdEf", ".backup1"})
        names << fileName + QLatin1String(ending);
    names << file.dir().filePath(QStringLiteral(".") + file.fileName() + QStringLiteral(".quorvi-tmp-AbC12.bak"))
          << file.dir().filePath(QStringLiteral("x") + file.fileName() + QStringLiteral(".quorvi-tmp-AbC123"));
    return names;
}

StaleTemporaries::StaleTemporaries(const QString& fileName)
    : m_others(operatorsNames(fileName)), m_secondWriter(std::make_unique<FileReplacement>(fileName))
{
    // The second writer first: its own start clears what killed writes left.
    if (m_secondWriter->open())
        m_others << m_secondWriter->temporaryFileName();
    // These follow the pattern of killed writes' temporaries and must be gone after a start.
    const QFileInfo file(fileName);
    for (const char* letters : {"QxWv12", "abcdef"})
        m_stale << file.dir().filePath(QStringLiteral(".") + file.fileName() + QStringLiteral(".quorvi-tmp-") + QLatin1String(letters));
    // Each planted file holds a full copy of the settings, or a marker when the file is empty, so
    // their content cannot tell them apart; names that already exist are left as they are.
    const QByteArray fullCopy = readBytes(fileName);
    for (const QString& name : m_stale + m_others)
        if (!QFileInfo::exists(name))
            writeBytes(name, fullCopy.isEmpty() ? QByteArray("left by a killed write") : fullCopy);
}

StaleTemporaries::~StaleTemporaries() = default;

QStringList StaleTemporaries::mistakes() const
{
    QStringList mistakes;
    for (const QString& name : m_stale)
        if (QFileInfo::exists(name))
            mistakes << QStringLiteral("left: ") + name;
    for (const QString& name : m_others)
        if (!QFileInfo::exists(name))
            mistakes << QStringLiteral("removed: ") + name;
    return mistakes;
}

// Runs the write once over the older content to learn the size it produces, puts the older content
// back, and plants stale temporaries. It then repeats the write, under a limit one byte below that
// size when fullDisk is set, so the repeat fails on its last byte.
WriteOverOlderFile writeOverOlderFile(const QString& fileName, bool fullDisk, const std::function<void()>& write,
                                      const QByteArray& older)
{
    writeBytes(fileName, older);
    write();
    // For example, a write that yields 120 bytes gets a limit of 119; qMax keeps an empty result
    // from going below 0.
    const auto limit = rlim_t(qMax<qint64>(0, QFileInfo(fileName).size() - 1));
    writeBytes(fileName, older);
    const StaleTemporaries stale(fileName);
    WriteOverOlderFile outcome;
    {
        std::optional<FileSizeLimit> fullDiskLimit;
        if (fullDisk)
            fullDiskLimit.emplace(limit);
        outcome.error = raisedBy(write);
    }
    outcome.leftovers = stale.mistakes();
    return outcome;
}

// The exact text a held file raises, so tests can compare messages with it.
QString inUseMessage(const QString& fileName)
{
    return QStringLiteral("文件“%1”正被另一个程序使用，请稍后再试。").arg(fileName);
}

// Only the program's Exception is caught; the result is an empty string when nothing was raised.
QString raisedBy(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& error) {
        return error.message();
    }
    return {};
}

// True only when the file opened, which empties it, and every byte was written.
bool writeBytes(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing or unreadable file reads as empty.
QByteArray readBytes(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the first sheet with python3's xlrd in a child process and returns its non-empty cells as
// arrays of row, column, type and value. A two-minute timeout, a crash or a nonzero exit gives
// false with the reason.
bool readWithXlrd(const QString& fileName, QJsonArray& cells, QString& error)
{
    const char* script = R"(
import json, sys, xlrd
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print(json.dumps([[r, c, sheet.cell_type(r, c), sheet.cell_value(r, c)]
                  for r in range(sheet.nrows) for c in range(sheet.ncols) if sheet.cell_type(r, c) != xlrd.XL_CELL_EMPTY]))
)";
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), fileName});
    if (!reader.waitForFinished(120000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        error = QStringLiteral("python3-xlrd: ") + reader.errorString() + QString::fromLocal8Bit(reader.readAllStandardError());
        return false;
    }
    cells = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    return true;
}
