/*
 * Writes the image list as a PDF: object 1 is the catalog and object 2 the page tree naming every
 * page. Each page then adds its dictionary, a contents stream placing its image, and an image
 * XObject of its RGB samples, raw or LZW-compressed. Images are read one page at a time, and the
 * table follows last through commit().
 */
#include "PdfImageList.h"

#include "JpegFile.h"
#include "Lzw.h"
#include "PdfFile.h"
#include "errors.h"

#include <QImage>

namespace {

// A4 portrait in points.
constexpr double kPageWidth = 595;
constexpr double kPageHeight = 842;

constexpr int kCatalog = 1;
constexpr int kPageTree = 2;
// Each page takes three objects after the catalog and the page tree: the page, its contents and
// its image.
int pageObject(int page) { return 3 + 3 * page; }
int contentsObject(int page) { return pageObject(page) + 1; }
int imageObject(int page) { return pageObject(page) + 2; }

QByteArray ref(int object) { return QByteArray::number(object) + " 0 R"; }
QByteArray number(double value) { return QByteArray::number(value, 'f', 3); }

// The image's samples row after row, without the padding of the image's lines, compressed as set.
QByteArray samples(const QImage& rgb, int compression)
{
    // readJpeg gives Format_RGB888, three bytes per pixel, but QImage pads each scan line to 4
    // bytes, so only rowBytes of each line is taken.
    const qsizetype rowBytes = qsizetype(rgb.width()) * 3;
    if (compression == PdfCompression::Lzw) {
        LzwEncoder encoder;
        for (int y = 0; y < rgb.height(); ++y)
            encoder.write(QByteArrayView(rgb.constScanLine(y), rowBytes));
        return encoder.finish();
    }
    QByteArray raw;
    raw.reserve(rowBytes * rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        raw.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rowBytes);
    return raw;
}

// The drawing of the page: the image scaled to fit the page with its aspect kept, centred.
QByteArray placement(QSize image)
{
    // Example: a 1000 × 2000 image gives min(0.595, 0.421) = 0.421, so it is drawn 421 × 842
    // points, 87 points in from the left edge.
    const double scale = qMin(kPageWidth / image.width(), kPageHeight / image.height());
    const double width = image.width() * scale;
    const double height = image.height() * scale;
    // The cm matrix stretches the image's unit square to width by height at the offset, and Do
    // paints the Im0 named in the page resources.
    return "q " + number(width) + " 0 0 " + number(height) + ' ' + number((kPageWidth - width) / 2) + ' ' +
           number((kPageHeight - height) / 2) + " cm /Im0 Do Q";
}

}

void PdfImageList::insertImage(int index, const QString& path, int frame)
{
    m_entries.insert(index, Entry{path, frame});
}

QString PdfImageList::entryName(int index) const
{
    const Entry& entry = m_entries.at(index);
    return entry.path + QStringLiteral("::") + QString::number(entry.frame);
}

void PdfImageList::setCompression(int index, int compression)
{
    m_entries[index].compression = compression;
}

void PdfImageList::saveAsPdf(const QString& fileName) const
{
    // Checked before the PdfFile is opened.
    if (m_entries.isEmpty())
        throw fileError(QStringLiteral("create"), fileName, QStringLiteral("There are no pages to write"));
    PdfFile pdf(fileName);
    pdf.writeObject(kCatalog, "<< /Type /Catalog /Pages " + ref(kPageTree) + " >>");
    QByteArray kids;
    for (int page = 0; page < count(); ++page)
        kids += ref(pageObject(page)) + ' ';
    pdf.writeObject(kPageTree, "<< /Type /Pages /Kids [ " + kids + "] /Count " + QByteArray::number(count()) + " >>");

    for (int page = 0; page < count(); ++page) {
        const Entry& entry = m_entries.at(page);
        // The entry's frame is not passed: a JPEG file yields its one image whatever the frame is.
        const QImage image = readJpeg(entry.path);
        pdf.writeObject(pageObject(page), "<< /Type /Page /Parent " + ref(kPageTree) + " /MediaBox [0 0 " +
                                              QByteArray::number(kPageWidth) + ' ' + QByteArray::number(kPageHeight) +
                                              "] /Resources << /XObject << /Im0 " + ref(imageObject(page)) +
                                              " >> >> /Contents " + ref(contentsObject(page)) + " >>");
        pdf.writeStream(contentsObject(page), {}, placement(image.size()));
        // Only the Lzw setting adds the filter; every other value writes raw samples, as samples()
        // does.
        const bool lzw = entry.compression == PdfCompression::Lzw;
        pdf.writeStream(imageObject(page),
                        "/Type /XObject /Subtype /Image /Width " + QByteArray::number(image.width()) + " /Height " +
                            QByteArray::number(image.height()) + " /ColorSpace /DeviceRGB /BitsPerComponent 8" +
                            (lzw ? " /Filter /LZWDecode" : ""),
                        samples(image, entry.compression));
    }
    pdf.commit(kCatalog);
}
