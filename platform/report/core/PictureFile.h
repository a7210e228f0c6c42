#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QImageReader;

// The most pixels that the pictures of a template hold together, and so the largest picture the
// designer takes: a scan of the form at 600 dpi has some 40 million.
constexpr qint64 kPicturePixels = 100'000'000;

// A picture file (PNG or JPEG) laid on a template: its image as the template file gives it back
// and its size on paper in 0.1 mm.
struct PictureFile
{
    QImage image; // ARGB32
    QSize size;
};

// Reads the picture file and gives it the size its pixels have at the resolution its header
// records: a PNG's pHYs chunk in pixels per metre, a JPEG's JFIF density in dots per inch or per
// centimetre (a resolution kept only in a JPEG's Exif data is not read). A scan of the paper thus lies on the page one to one, also where it passes the page's
// edge. A file that records none (a picture made on a screen, or a JFIF density that gives only the
// pixels' shape) is taken at 96 dpi, the resolution of the screen it was most likely made on; the
// resolution that Qt gives such an image is the screen's own, which differs from desktop to desktop.
// Raises EInOutError naming the file when it cannot be read or is no picture, and naming its size
// in pixels when it has more than kPicturePixels.
PictureFile readPictureFile(const QString& fileName);

// The reader's image, of a picture whose size has been checked against kPicturePixels: the
// reader's own limit on memory, 128 MB or some 32 megapixels, is lifted for it. A null image where
// the reader cannot read it.
QImage readCheckedPicture(QImageReader& reader);
