#pragma once

#include <QList>
#include <QString>

// The PDF compression setting of an entry, numbered as the image list numbers its settings.
namespace PdfCompression {
constexpr int Uncompressed = 0; // a new entry's setting: the image's samples as they are
constexpr int Lzw = 5;          // lossless LZW (/LZWDecode)
}

// An ordered list of page images written as one PDF file: one A4 portrait page (595 x 842 points)
// per entry, in entry order, each showing its entry's image as an 8-bit RGB image, scaled to fit
// the page with its aspect kept and centred on it. An entry names image n of a file as
// "path::n"; a JPEG file holds one image, which it gives whatever n is. Entries read their image
// when the PDF is written, one at a time, so memory does not grow with the number of pages.
class PdfImageList
{
public:
    // Inserts an entry at the index (0 to count()) for image `frame` of the file.
    void insertImage(int index, const QString& path, int frame = 0);
    void appendImage(const QString& path, int frame = 0) { insertImage(count(), path, frame); }
    // The entry's name: its file's path, "::" and the image's index in the file.
    QString entryName(int index) const;
    // Any setting other than PdfCompression::Lzw stores the image uncompressed.
    void setCompression(int index, int compression);
    int count() const { return int(m_entries.size()); }
    void clear() { m_entries.clear(); }

    // Writes the PDF file; an existing file of the name is replaced only once the new one is whole.
    // Raises EInOutError "Cannot create file "<name>". <reason>" when the list has no entries or the
    // file cannot be written, and the error of the image file (see readJpeg) when an entry's image
    // is missing or cannot be decoded; either way no PDF file is written and an older one stays as
    // it was.
    void saveAsPdf(const QString& fileName) const;

private:
    struct Entry
    {
        QString path;
        int frame = 0;
        int compression = PdfCompression::Uncompressed;
    };
    QList<Entry> m_entries;
};
