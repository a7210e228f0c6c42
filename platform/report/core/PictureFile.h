#pragma once

#include <QImage>
#include <QSize>
#include <QString>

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
// Raises EInOutError naming the file when it cannot be read or is no picture.
PictureFile readPictureFile(const QString& fileName);
