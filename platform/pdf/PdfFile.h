#pragma once

#include "FileReplacement.h"

#include <QByteArray>
#include <QList>

// A PDF file written object by object, each straight to the disk, and put in place whole as a
// FileReplacement: an older file of that name stays as it was until commit(), and for good when
// writing fails. Failures raise EInOutError "Cannot create file "<name>". <reason>".
class PdfFile
{
public:
    explicit PdfFile(const QString& fileName);

    // Writes object `number` (1, 2, ..., in any order) holding the text of a PDF object, such as a
    // dictionary "<< /Type /Catalog /Pages 2 0 R >>".
    void writeObject(int number, const QByteArray& object);
    // Writes object `number` as a stream of the data, with the entries of its dictionary (such as
    // "/Filter /LZWDecode"); the /Length is added here.
    void writeStream(int number, const QByteArray& entries, const QByteArray& data);
    // Writes the cross-reference table and the trailer naming the catalog object, and gives the file
    // its name. Every object from 1 up to the highest number must have been written.
    void commit(int catalog);

private:
    void beginObject(int number);
    void write(const QByteArray& bytes);
    [[noreturn]] void fail() const;

    FileReplacement m_file;
    QList<qint64> m_offsets; // of each object, by its number - 1; -1 while not written
};
