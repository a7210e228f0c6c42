#include "xls.h"

#include "FileReplacement.h"
#include "errors.h"
#include "gbk.h"

#include <QtEndian>
#include <bit>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

// The file is written as a FileReplacement: it takes its name only when XlsEnd has written
// everything, so an existing file of that name stays as it was when writing fails. Where the folder
// refuses new files, a writable existing file is written in place instead.
// The bytes are gathered in memory and handed to the file in large pieces. The first write that
// fails keeps its reason, which is reported when the file is finished.
struct XlsFile
{
    explicit XlsFile(const QString& fileName) : file(fileName, FileReplacement::InPlace::WhereFolderRefuses) {}

    FileReplacement file;
    std::vector<char> pending = std::vector<char>(kPieceBytes);
    size_t used = 0;

    static constexpr size_t kPieceBytes = 1 << 16;

    void put(const char* bytes, size_t length)
    {
        if (used + length > pending.size())
            handOver();
        if (length > pending.size())
            pending.resize(length);
        std::memcpy(pending.data() + used, bytes, length);
        used += length;
    }
    bool handOver()
    {
        const bool written = file.write(pending.data(), qint64(used));
        used = 0;
        return written;
    }
};

namespace {

enum RecordId : quint16 {
    IntegerRecord = 0x0002,
    NumberRecord = 0x0003,
    LabelRecord = 0x0004,
    BofRecord = 0x0009,
    EofRecord = 0x000A,
    FormatRecord = 0x001E,
    FormatCountRecord = 0x001F,
    CodePageRecord = 0x0042,
};

constexpr quint16 kBiff2Version = 0x0005;
constexpr quint16 kWorksheet = 0x0010;
constexpr quint16 kGbkCodePage = 936;
constexpr int kMaxTextBytes = 255;
constexpr quint16 kCellHeadBytes = 7;

// The built-in number formats, in the order that gives them their indexes 0 to 20.
const char* const kBuiltInFormats[] = {
    "General",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    "/\"$/\"#,##0_);//(/\"$/\"#,##0//)",
    "/\"$/\"#,##0_);[Red]//(/\"$/\"#,##0//)",
    "/\"$/\"#,##0.00_);//(/\"$/\"#,##0.00//)",
    "/\"$/\"#,##0.00_);[Red]//(/\"$/\"#,##0.00//)",
    "0%",
    "0.00%",
    "0.00E+00",
    "m/d/yy",
    "d//-mmm//-yy",
    "d//-mmm",
    "mmm//-yy",
    "h:mm// AM/PM",
    "h:mm:ss// AM/PM",
    "h:mm",
    "h:mm:ss",
    "m/d/yy// h:mm",
};

// The three attribute bytes that every cell record copies: one set for all open files.
struct CellAttributes
{
    quint8 protection = 0;
    quint8 fontFormat = 0;
    quint8 style = 0;
};
CellAttributes attributes;

// The GBK bytes of a text, cut at the last whole character within the 255 bytes a record can hold.
QByteArray recordText(const QString& text)
{
    return gbk::cutToWholeCharacters(gbk::encode(text), kMaxTextBytes);
}

// Writes what is still gathered and gives the file its name, or finishes it in place. Raises the
// write error when any write failed: then a file written beside its target never takes its name.
void finish(XlsFile& xls)
{
    if (!xls.handOver() || !xls.file.commit())
        throw xls.file.error(QStringLiteral("write"));
}

// Names the code page of the texts; without it spreadsheet programs read them as Latin-1.
void writeCodePage(XlsHandle handle)
{
    XlsWriteHeader(handle, CodePageRecord, sizeof kGbkCodePage);
    XlsWriteWord(handle, kGbkCodePage);
}

void writeCellHead(XlsHandle handle, RecordId id, quint16 valueBytes, int row, int column)
{
    XlsWriteHeader(handle, id, kCellHeadBytes + valueBytes);
    XlsWriteWord(handle, static_cast<quint16>(row));
    XlsWriteWord(handle, static_cast<quint16>(column));
    XlsWriteByte(handle, attributes.protection);
    XlsWriteByte(handle, attributes.fontFormat);
    XlsWriteByte(handle, attributes.style);
}

}

XlsHandle XlsBegin(const QString& fileName)
{
    auto handle = std::make_unique<XlsFile>(fileName);
    if (!handle->file.open())
        throw handle->file.error(QStringLiteral("create"));
    XlsWriteBof(handle.get(), kBiff2Version, kWorksheet);
    writeCodePage(handle.get());
    XlsSetProtection(false, false);
    XlsSetFontFormat(0, 0);
    XlsSetStyle(false, false, false, false, false, 0);
    XlsWriteFormatCount(handle.get(), std::size(kBuiltInFormats));
    for (const char* format : kBuiltInFormats)
        XlsWriteFormat(handle.get(), QString::fromLatin1(format));
    return handle.release();
}

void XlsEnd(XlsHandle handle)
{
    const std::unique_ptr<XlsFile> owned(handle);
    XlsWriteEof(handle);
    finish(*handle);
}

void XlsAbandon(XlsHandle handle) noexcept { delete handle; }

void XlsSetProtection(bool hidden, bool locked)
{
    attributes.protection = (hidden ? 0x80 : 0) + (locked ? 0x40 : 0);
}

void XlsSetFontFormat(int fontIndex, int formatIndex)
{
    attributes.fontFormat = static_cast<quint8>(fontIndex * 64 + formatIndex);
}

void XlsSetStyle(bool shaded, bool bottomBorder, bool topBorder, bool rightBorder, bool leftBorder, int alignment)
{
    attributes.style = static_cast<quint8>(alignment + (shaded ? 0x80 : 0) + (bottomBorder ? 0x40 : 0)
                                           + (topBorder ? 0x20 : 0) + (rightBorder ? 0x10 : 0) + (leftBorder ? 0x08 : 0));
}

void XlsWriteInteger(XlsHandle handle, int row, int column, quint16 value)
{
    writeCellHead(handle, IntegerRecord, sizeof value, row, column);
    XlsWriteWord(handle, value);
}

void XlsWriteNumber(XlsHandle handle, int row, int column, double value)
{
    writeCellHead(handle, NumberRecord, sizeof value, row, column);
    XlsWriteDouble(handle, value);
}

void XlsWriteLabel(XlsHandle handle, int row, int column, const QString& text)
{
    const QByteArray bytes = recordText(text);
    writeCellHead(handle, LabelRecord, static_cast<quint16>(1 + bytes.size()), row, column);
    XlsWriteByte(handle, static_cast<quint8>(bytes.size()));
    XlsWriteText(handle, bytes);
}

void XlsWriteFormat(XlsHandle handle, const QString& format)
{
    const QByteArray bytes = recordText(format);
    XlsWriteHeader(handle, FormatRecord, static_cast<quint16>(1 + bytes.size()));
    XlsWriteByte(handle, static_cast<quint8>(bytes.size()));
    XlsWriteText(handle, bytes);
}

void XlsWriteFormatCount(XlsHandle handle, quint16 count)
{
    XlsWriteHeader(handle, FormatCountRecord, sizeof count);
    XlsWriteWord(handle, count);
}

void XlsWriteBof(XlsHandle handle, quint16 version, quint16 sheetType)
{
    XlsWriteHeader(handle, BofRecord, sizeof version + sizeof sheetType);
    XlsWriteWord(handle, version);
    XlsWriteWord(handle, sheetType);
}

void XlsWriteEof(XlsHandle handle)
{
    XlsWriteHeader(handle, EofRecord, 0);
}

void XlsWriteHeader(XlsHandle handle, quint16 id, quint16 payloadLength)
{
    XlsWriteWord(handle, id);
    XlsWriteWord(handle, payloadLength);
}

void XlsWriteWord(XlsHandle handle, quint16 value)
{
    const quint16 littleEndian = qToLittleEndian(value);
    handle->put(reinterpret_cast<const char*>(&littleEndian), sizeof littleEndian);
}

void XlsWriteByte(XlsHandle handle, quint8 value)
{
    const char byte = static_cast<char>(value);
    handle->put(&byte, 1);
}

void XlsWriteDouble(XlsHandle handle, double value)
{
    const quint64 littleEndian = qToLittleEndian(std::bit_cast<quint64>(value));
    handle->put(reinterpret_cast<const char*>(&littleEndian), sizeof littleEndian);
}

void XlsWriteText(XlsHandle handle, const QByteArray& bytes)
{
    handle->put(bytes.constData(), bytes.size());
}
