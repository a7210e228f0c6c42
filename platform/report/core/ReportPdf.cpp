#include "ReportPdf.h"

#include "FileReplacement.h"

#include <QPainter>
#include <QPdfWriter>

namespace {

constexpr int kDotsPerInch = 1200;
constexpr double kTenthsPerInch = 254.0;

// A write-only device whose bytes go to a FileReplacement; the writer fails no write itself, the
// replacement keeps the first failure for commit().
class ReplacementDevice : public QIODevice
{
public:
    explicit ReplacementDevice(FileReplacement& file) : m_file(file) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* bytes, qint64 size) override { return m_file.write(bytes, size) ? size : -1; }

private:
    FileReplacement& m_file;
};

// The page's own size in the writer's pixels, from the paper's corner.
QRect pageRect(QSize pageSize)
{
    return QRect(0, 0, qRound(pageSize.width() * kDotsPerInch / kTenthsPerInch),
                 qRound(pageSize.height() * kDotsPerInch / kTenthsPerInch));
}

}

void exportPagesToPdf(const QList<ReportPage>& pages, const QString& fileName, const PageProgress& progress)
{
    if (pages.isEmpty())
        return;
    FileReplacement file(fileName);
    if (!file.open())
        throw fileError(QStringLiteral("create"), fileName, file.errorString());
    {
        ReplacementDevice device(file);
        QPdfWriter writer(&device);
        writer.setResolution(kDotsPerInch);
        writer.setCreator(QStringLiteral("Quorvi"));
        writer.setPageLayout(pageLayoutFor(pages.first().size));
        QPainter painter(&writer);
        for (qsizetype number = 0; number < pages.size(); ++number) {
            const ReportPage& page = pages[number];
            if (number > 0) {
                writer.setPageLayout(pageLayoutFor(page.size));
                writer.newPage();
            }
            paintPage(painter, page, pageRect(page.size), PaintTarget::Paper);
            if (progress)
                progress(int(number + 1));
        }
    }
    if (!file.commit())
        throw fileError(QStringLiteral("write"), fileName, file.errorString());
}
