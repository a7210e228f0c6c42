#include "ini.h"

#include "FileReplacement.h"
#include "errors.h"
#include "gbk.h"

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

// The value as one line of the file: a line break inside it would start new lines of their own, even
// new sections, so each CR and LF becomes a blank.
QByteArray oneLine(QByteArray value)
{
    return value.replace('\r', ' ').replace('\n', ' ');
}

// The text of an INI file: its lines without their ends, the line end it uses, and the UTF-8
// byte-order mark it starts with, if any, which an editor may have put there and which is no part of
// the first line.
struct IniText
{
    QList<QByteArray> lines;
    QByteArray lineEnd = "\n";
    QByteArray byteOrderMark;

    static IniText parse(QByteArray content)
    {
        static const QByteArray utf8ByteOrderMark = "\xEF\xBB\xBF";
        IniText text;
        // Blanks at the end of the file are no part of its last line: a write in place cut short
        // leaves them.
        while (content.endsWith(' '))
            content.chop(1);
        if (content.startsWith(utf8ByteOrderMark)) {
            text.byteOrderMark = utf8ByteOrderMark;
            content.remove(0, utf8ByteOrderMark.size());
        }
        if (content.contains("\r\n"))
            text.lineEnd = "\r\n";
        content.replace("\r\n", "\n");
        text.lines = content.split('\n');
        if (!text.lines.isEmpty() && text.lines.last().trimmed().isEmpty())
            text.lines.removeLast();
        return text;
    }

    QByteArray content() const
    {
        QByteArray bytes = byteOrderMark;
        for (const QByteArray& line : lines)
            bytes += line + lineEnd;
        return bytes;
    }

    // Puts "key=value" on the key's line of the section; a new key goes after the section's last line
    // that is not blank, a new section at the end.
    void set(const QByteArray& section, const QByteArray& key, const QByteArray& value)
    {
        const QByteArray line = key + '=' + value;
        const SectionRange range = findSection(lines, section);
        if (range.header < 0) {
            lines.append('[' + section + ']');
            lines.append(line);
        } else if (const qsizetype index = findKey(lines, range, key); index >= 0) {
            lines[index] = line;
        } else {
            qsizetype at = range.end;
            while (at > range.header + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, line);
        }
    }
};

}

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName)) {}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue,
                            gbk::InvalidBytes invalid) const
{
    QByteArray content;
    // A missing or unreadable file reads as an empty one; one that another program holds raises.
    readWholeFile(m_fileName, content);
    const QList<QByteArray> lines = IniText::parse(content).lines;
    const SectionRange range = findSection(lines, gbk::encode(section));
    if (range.header < 0)
        return defaultValue;
    const qsizetype index = findKey(lines, range, gbk::encode(key));
    if (index < 0)
        return defaultValue;
    const QByteArray& line = lines[index];
    QByteArray value = line.mid(line.indexOf('=') + 1).trimmed();
    return gbk::decode(gbk::cutToWholeCharacters(value, kMaxValueBytes), invalid);
}

void IniFile::writeStrings(const QString& section, const QList<KeyValue>& values)
{
    // Where the folder refuses new files, a writable settings file is written in place; then the old
    // content is read under the write's lock, so that reading, changing and writing the file is one
    // step that no other process's write comes into.
    FileReplacement file(m_fileName, FileReplacement::InPlace::WhereFolderRefuses);
    const auto failure = [&] {
        return file.failure(EInOutError(QStringLiteral("Unable to write to %1\n%2").arg(m_fileName, file.errorString())));
    };
    QByteArray old;
    if (!file.open() || !file.readOldContent(old))
        throw failure();
    IniText text = IniText::parse(old);
    const QByteArray sectionBytes = gbk::encode(section);
    for (const KeyValue& value : values)
        text.set(sectionBytes, gbk::encode(value.key), oneLine(gbk::encode(value.value)));
    if (!file.write(text.content()) || !file.commit())
        throw failure();
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    writeStrings(section, {{key, value}});
}
