/*
 * Writes a PDF through a FileReplacement: first the header, then the objects, each noted by the
 * byte offset where it starts, and at commit the cross-reference table built from those offsets,
 * the trailer and the committed file. Any failed open or write throws the file's error from
 * fail().
 */
#include "PdfFile.h"

#include "errors.h"

PdfFile::PdfFile(const QString& fileName) : m_file(fileName)
{
    if (!m_file.open())
        fail();
    // The binary comment tells file transfers that the file is not text.
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

void PdfFile::writeObject(int number, const QByteArray& object)
{
    beginObject(number);
    write(object + "\nendobj\n");
}

void PdfFile::writeStream(int number, const QByteArray& entries, const QByteArray& data)
{
    beginObject(number);
    write("<< " + entries + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n");
    write(data);
    write("\nendstream\nendobj\n");
}

void PdfFile::commit(int catalog)
{
    const qint64 xref = m_file.written();
    // Entry 0 heads the free list, so /Size and the entry count are one more than the objects;
    // each entry is 20 bytes including its space and newline.
    QByteArray table = "xref\n0 " + QByteArray::number(m_offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qint64 offset : std::as_const(m_offsets)) {
        Q_ASSERT(offset >= 0);
        table += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    table += "trailer\n<< /Size " + QByteArray::number(m_offsets.size() + 1) + " /Root " + QByteArray::number(catalog) +
             " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    write(table);
    if (!m_file.commit())
        fail();
}

void PdfFile::beginObject(int number)
{
    // Object n is kept at index n - 1; numbers skipped so far stay -1 until they are written.
    if (m_offsets.size() < number)
        m_offsets.resize(number, -1);
    m_offsets[number - 1] = m_file.written();
    write(QByteArray::number(number) + " 0 obj\n");
}

void PdfFile::write(const QByteArray& bytes)
{
    if (!m_file.write(bytes))
        fail();
}

void PdfFile::fail() const
{
    throw m_file.error(QStringLiteral("create"));
}
