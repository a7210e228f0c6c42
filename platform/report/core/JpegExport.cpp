/*
 * Renders each page through paintPage for paper, so items that do not print are left out, into a
 * white image at 96 dpi, and writes it as a JPEG. The file name is the export name followed by a
 * four-digit page number. The file-name entry first turns a save dialog's name into that export
 * name by dropping the extension.
 */
#include "JpegExport.h"

#include "JpegFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace {

constexpr int kDotsPerInch = 96;
constexpr int kQuality = 100;

// The page painted as it prints into a white RGB image at 96 dpi.
QImage pageImage(const ReportPage& page)
{
    QImage image(pagePixels(page.size(), kDotsPerInch), QImage::Format_RGB32);
    // 96 / 0.0254 is about 3779.53, stored as 3780 dots per metre, so the image records 96 dpi.
    const int dotsPerMeter = qRound(kDotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, image.rect(), PaintTarget::Paper);
    painter.end();
    return image;
}

}

QStringList exportPagesToJpeg(const QList<ReportPage>& pages, const QString& name, const PageProgress& progress)
{
    QStringList files;
    for (const ReportPage& page : pages) {
        // The page number is the count of files already written plus one, so the first page is 1.
        const QString file = jpegPageFile(name, int(files.size()) + 1);
        writeJpeg(pageImage(page), file, kQuality, true);
        files.append(file);
        if (progress)
            progress(int(files.size()));
    }
    return files;
}

QString jpegPageFile(const QString& name, int page)
{
    // Page 7 gives "0007"; past 9999 the number takes more digits rather than being cut.
    return QStringLiteral("%1%2.jpg").arg(name).arg(page, 4, 10, QLatin1Char('0'));
}

QString jpegExportName(const QString& fileName)
{
    const QFileInfo file(fileName);
    return QDir(file.path()).filePath(file.completeBaseName());
}

QStringList exportPagesToJpegFile(const QList<ReportPage>& pages, const QString& fileName, const PageProgress& progress)
{
    return exportPagesToJpeg(pages, jpegExportName(fileName), progress);
}
