#include "testsupport.h"

#include "errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <csignal>
#include <ctime>
#include <optional>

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

FileSizeLimit::FileSizeLimit(rlim_t bytes, Signal signal)
    : m_signal(signal), m_oldHandler(signal == IgnoreSignal ? std::signal(SIGXFSZ, SIG_IGN) : SIG_DFL)
{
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

QByteArray hexBytes(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper();
}

QByteArray fromHex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

StaleTemporaries::StaleTemporaries(const QString& fileName)
    : m_stale{fileName + QStringLiteral(".QxWvEr"), fileName + QStringLiteral(".abcdef")},
      m_others{fileName + QStringLiteral(".AbC1Ef"), fileName + QStringLiteral(".AbCdEfG"),
               QFileInfo(fileName).dir().filePath(QStringLiteral("x") + QFileInfo(fileName).fileName() + QStringLiteral(".AbCdEf"))}
{
    const QByteArray fullCopy = readBytes(fileName);
    for (const QString& name : m_stale + m_others)
        writeBytes(name, fullCopy.isEmpty() ? QByteArray("left by a killed write") : fullCopy);
}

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

WriteOverOlderFile writeOverOlderFile(const QString& fileName, bool fullDisk, const std::function<void()>& write,
                                      const QByteArray& older)
{
    writeBytes(fileName, older);
    write();
    const auto limit = rlim_t(qMax<qint64>(0, QFileInfo(fileName).size() - 1));
    writeBytes(fileName, older);
    const StaleTemporaries stale(fileName);
    WriteOverOlderFile outcome;
    {
        std::optional<FileSizeLimit> fullDiskLimit;
        if (fullDisk)
            fullDiskLimit.emplace(limit);
        try {
            write();
        } catch (const Exception& error) {
            outcome.error = error.message();
        }
    }
    outcome.leftovers = stale.mistakes();
    return outcome;
}

bool writeBytes(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
