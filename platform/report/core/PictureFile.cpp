/*
 * Reads a PNG or JPEG into an ARGB32 image and sizes it in 0.1 mm from the resolution its header
 * bytes record. The whole file is read into memory once. That lets QImageReader check the pixel
 * count from the header before decoding, lets the decode run under a raised allocation limit, and
 * lets the same bytes be scanned for a pHYs chunk or a JFIF density. A file that cannot be opened
 * leaves the bytes empty, so the reader fails on it and the unreadable-file error is raised.
 */
#include "PictureFile.h"

#include "errors.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPointF>
#include <QtEndian>
#include <optional>

namespace {

constexpr double kScreenDotsPerMeter = 96 / 0.0254;
constexpr double kTenthsPerMeter = 10000;

quint32 bigEndian32(const QByteArray& bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

quint16 bigEndian16(const QByteArray& bytes, qsizetype at)
{
    return qFromBigEndian<quint16>(bytes.constData() + at);
}

// A PNG's pHYs chunk in metres, searched among the chunks before the image data.
std::optional<QPointF> pngResolution(const QByteArray& file)
{
    const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!file.startsWith(signature))
        return std::nullopt;
    // Each chunk needs at least its 4-byte length and 4-byte type to be read.
    for (qsizetype chunk = signature.size(); chunk + 8 <= file.size();) {
        const quint32 length = bigEndian32(file, chunk);
        const QByteArray type = file.mid(chunk + 4, 4);
        const qsizetype data = chunk + 8;
        // The scan stops at the image data or at a length that runs past the file's end. The
        // length check also keeps the unit byte read at data + 8 inside the file.
        if (type == "IDAT" || data + qsizetype(length) > file.size())
            break;
        constexpr char metre = 1;
        // A unit of 0 gives only the pixels' shape, not a size, and is skipped.
        if (type == "pHYs" && length == 9 && file[data + 8] == metre)
            return QPointF(bigEndian32(file, data), bigEndian32(file, data + 4));
        // Skips the 4-byte checksum that follows the data.
        chunk = data + qsizetype(length) + 4; // after the data, its check sum
    }
    return std::nullopt;
}

// A JPEG's JFIF density, where its unit is the inch or the centimetre.
std::optional<QPointF> jpegResolution(const QByteArray& file)
{
    // Start of image, then the JFIF segment: marker, length, "JFIF\0", version, unit, densities.
    if (file.size() < 18 || !file.startsWith("\xFF\xD8\xFF\xE0") || file.mid(6, 5) != QByteArray("JFIF", 5))
        return std::nullopt;
    // The densities are at bytes 14 to 17 and the unit is at byte 13, all inside the 18 bytes
    // checked above.
    const QPointF density(bigEndian16(file, 14), bigEndian16(file, 16));
    switch (file[13]) {
    // Per inch: 300 dpi gives 300 / 0.0254, about 11811 dots per metre.
    case 1: return density / 0.0254;
    // Per centimetre: 118 gives 11800 per metre.
    case 2: return density * 100;
    default: return std::nullopt;
    }
}

int tenths(int pixels, double dotsPerMeter)
{
    // 2480 pixels at 11811 per metre give 2480 × 10000 / 11811, about 2099.7, rounded to 2100
    // tenths (210 mm). The result is never below 1.
    return qMax(1, qRound(pixels * kTenthsPerMeter / dotsPerMeter));
}

}

QImage readCheckedPicture(QImageReader& reader)
{
    constexpr int bytesPerPixel = 4;
    // The limit is global to QImageReader, so it is put back right after the read.
    const int limit = QImageReader::allocationLimit(); // megabytes, for every image of the program
    // 100,000,000 pixels × 4 bytes is 400,000,000 bytes; shifted down by 20 that is 381, plus one
    // gives 382 MB.
    QImageReader::setAllocationLimit(qMax(limit, int(kPicturePixels * bytesPerPixel >> 20) + 1));
    const QImage image = reader.read();
    QImageReader::setAllocationLimit(limit);
    return image;
}

PictureFile readPictureFile(const QString& fileName)
{
    QFile file(fileName);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize pixels = reader.size();
    // The product is taken in 64 bits so it cannot overflow an int. An unknown size (−1 × −1)
    // passes here and fails at the read.
    if (qint64(pixels.width()) * pixels.height() > kPicturePixels)
        throw EInOutError(QStringLiteral("图片文件“%1”太大：%2 × %3 像素，图片最多 1 亿像素。")
                              .arg(fileName)
                              .arg(pixels.width())
                              .arg(pixels.height()));
    const QImage image = readCheckedPicture(reader);
    if (image.isNull())
        throw EInOutError(QStringLiteral("无法读取图片文件“%1”。").arg(fileName));
    // A PNG's pHYs is tried first, then a JPEG's JFIF density.
    QPointF resolution = pngResolution(bytes).value_or(jpegResolution(bytes).value_or(QPointF()));
    if (resolution.x() <= 0 || resolution.y() <= 0) // none recorded, or a density of 0
        resolution = QPointF(kScreenDotsPerMeter, kScreenDotsPerMeter);
    return {image.convertToFormat(QImage::Format_ARGB32),
            QSize(tenths(image.width(), resolution.x()), tenths(image.height(), resolution.y()))};
}
