#include "ReportPdf.h"

#include "FileReplacement.h"
#include "PdfTextMap.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

namespace {

constexpr int kDotsPerInch = 1200;

// The page's own size in the writer's pixels, from the paper's corner.
QRect pageRect(QSize pageSize)
{
    return QRect(QPoint(0, 0), pagePixels(pageSize, kDotsPerInch));
}

}

void exportPagesToPdf(const QList<ReportPage>& pages, const QString& fileName, const PageProgress& progress)
{
    if (pages.isEmpty())
        return;
    // Written whole in memory first: its text maps are mended before it goes to the disk.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kDotsPerInch);
        writer.setCreator(QStringLiteral("Quorvi"));
        writer.setPageLayout(pageLayoutFor(pages.first().size()));
        QPainter painter(&writer);
        for (qsizetype number = 0; number < pages.size(); ++number) {
            const ReportPage& page = pages[number];
            if (number > 0) {
                writer.setPageLayout(pageLayoutFor(page.size()));
                writer.newPage();
            }
            paintPage(painter, page, pageRect(page.size()), PaintTarget::Paper);
            if (progress)
                progress(int(number + 1));
        }
    }
    writeWholeFile(fileName, mendPdfTextMaps(buffer.buffer()));
}
