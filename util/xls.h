#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A single-sheet worksheet file in the Excel 2.x format (BIFF2), written record by record, front to
// back: XlsBegin writes the start, the code page of the texts (GBK, 936) and the built-in number
// formats, the caller writes cells and formats, XlsEnd finishes and closes the file. Cells take the
// three attribute bytes that the setters last set; XlsBegin sets them to 0.

struct XlsFile;
using XlsHandle = XlsFile*;

// Creates the file. Raises EInOutError naming the file and the reason when it cannot be created;
// an existing file of that name is replaced only when XlsEnd completes. In a folder that refuses
// new files (one without write bits, or one the user may not write to) an existing file with write
// bits is written in place instead, under the file's lock from XlsBegin to XlsEnd: where another
// program holds that lock beyond the wait, XlsBegin raises that the file is in use. A write in
// place refused before it begins (a full disk, the file-size limit) leaves the file as it was; one
// that fails after it began (a copy-on-write file system run full) or is killed can leave it
// incomplete, and its error says that it may be.
XlsHandle XlsBegin(const QString& fileName);
// Writes EOF and closes the file. Raises EInOutError when the file cannot be written.
void XlsEnd(XlsHandle handle);
// Closes the file unfinished, after an error. A file written beside its target is dropped, so an
// existing file of that name stays as it was.
void XlsAbandon(XlsHandle handle) noexcept;

void XlsSetProtection(bool hidden, bool locked);
void XlsSetFontFormat(int fontIndex, int formatIndex);
void XlsSetStyle(bool shaded, bool bottomBorder, bool topBorder, bool rightBorder, bool leftBorder, int alignment);

void XlsWriteInteger(XlsHandle handle, int row, int column, quint16 value);
void XlsWriteNumber(XlsHandle handle, int row, int column, double value);
// Texts are written as GBK bytes; a text over 255 bytes is cut at the last whole character.
void XlsWriteLabel(XlsHandle handle, int row, int column, const QString& text);
void XlsWriteFormat(XlsHandle handle, const QString& format);
void XlsWriteFormatCount(XlsHandle handle, quint16 count);
void XlsWriteBof(XlsHandle handle, quint16 version, quint16 sheetType);
void XlsWriteEof(XlsHandle handle);

// The primitives under the record writers; each writes at the current end of the file.
void XlsWriteHeader(XlsHandle handle, quint16 id, quint16 payloadLength);
void XlsWriteWord(XlsHandle handle, quint16 value);
void XlsWriteByte(XlsHandle handle, quint8 value);
void XlsWriteDouble(XlsHandle handle, double value);
void XlsWriteText(XlsHandle handle, const QByteArray& bytes);
