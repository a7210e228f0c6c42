#include "ini.h"

#include "errors.h"
#include "gbk.h"
#include "permissions.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr int kMaxValueBytes = 2047;

QByteArray sectionNameOf(const QByteArray& line)
{
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith('[')) {
        const qsizetype close = trimmed.indexOf(']');
        if (close > 0)
            return trimmed.mid(1, close - 1).trimmed();
    }
    return {};
}

bool isSectionLine(const QByteArray& line)
{
    const QByteArray trimmed = line.trimmed();
    return trimmed.startsWith('[') && trimmed.indexOf(']') > 0;
}

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return gbk::decode(a).compare(gbk::decode(b), Qt::CaseInsensitive) == 0;
}

// The key of a "key=value" line, or an empty name for comments and other lines.
QByteArray keyOf(const QByteArray& line)
{
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith(';'))
        return {};
    const qsizetype equals = line.indexOf('=');
    return equals < 0 ? QByteArray() : line.left(equals).trimmed();
}

// Where the lines of a section lie: its header index and one past its last line (-1 when missing).
struct SectionRange
{
    qsizetype header = -1;
    qsizetype end = -1;
};

SectionRange findSection(const QList<QByteArray>& lines, const QByteArray& section)
{
    SectionRange range;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!isSectionLine(lines[i]))
            continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (sameName(sectionNameOf(lines[i]), section))
            range.header = i;
    }
    if (range.header >= 0)
        range.end = lines.size();
    return range;
}

qsizetype findKey(const QList<QByteArray>& lines, const SectionRange& range, const QByteArray& key)
{
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const QByteArray name = keyOf(lines[i]);
        if (!name.isEmpty() && sameName(name, key))
            return i;
    }
    return -1;
}

}

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName)) {}

QList<QByteArray> IniFile::readLines(QByteArray* lineEnd) const
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray content = file.readAll();
    if (lineEnd)
        *lineEnd = content.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    content.replace("\r\n", "\n");
    QList<QByteArray> lines = content.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QList<QByteArray> lines = readLines();
    const SectionRange range = findSection(lines, gbk::encode(section));
    if (range.header < 0)
        return defaultValue;
    const qsizetype index = findKey(lines, range, gbk::encode(key));
    if (index < 0)
        return defaultValue;
    const QByteArray& line = lines[index];
    QByteArray value = line.mid(line.indexOf('=') + 1).trimmed();
    return gbk::decode(gbk::cutToWholeCharacters(value, kMaxValueBytes));
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QFileInfo info(m_fileName);
    const bool readOnly = info.exists() ? !hasWriteBits(m_fileName) : !hasWriteBits(info.absolutePath());
    QByteArray lineEnd = "\n";
    QList<QByteArray> lines = readLines(&lineEnd);

    const QByteArray keyBytes = gbk::encode(key);
    const QByteArray line = keyBytes + '=' + gbk::encode(value);
    SectionRange range = findSection(lines, gbk::encode(section));
    if (range.header < 0) {
        lines.append('[' + gbk::encode(section) + ']');
        lines.append(line);
    } else if (const qsizetype index = findKey(lines, range, keyBytes); index >= 0) {
        lines[index] = line;
    } else {
        // After the section's last line that is not blank.
        qsizetype at = range.end;
        while (at > range.header + 1 && lines[at - 1].trimmed().isEmpty())
            --at;
        lines.insert(at, line);
    }

    QSaveFile file(m_fileName);
    file.setDirectWriteFallback(true);
    bool written = !readOnly && file.open(QIODevice::WriteOnly);
    if (written) {
        for (const QByteArray& l : std::as_const(lines))
            written = written && file.write(l + lineEnd) == l.size() + lineEnd.size();
        written = written && file.commit();
    }
    if (!written)
        throw EInOutError(QStringLiteral("Unable to write to %1").arg(m_fileName));
}
