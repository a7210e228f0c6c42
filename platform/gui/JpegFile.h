#pragma once

#include <QImage>
#include <QString>

// JPEG files through the IJG libjpeg API (version 62).

// Writes the image as an RGB JPEG file of the quality (0 to 100), progressive or baseline, with the
// image's resolution in its header. Raises EInOutError naming the file and the reason when the file
// cannot be created or written.
void writeJpeg(const QImage& image, const QString& fileName, int quality, bool progressive);

// Reads a JPEG file as an 8-bit RGB image (QImage::Format_RGB888); a grey JPEG comes back as RGB.
// Raises EInOutError naming the file and the reason when it cannot be read, is no JPEG file, or is
// damaged (libjpeg's warnings about corrupt data count as errors: a page must arrive whole).
QImage readJpeg(const QString& fileName);
