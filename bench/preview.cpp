// The report preview's find and PDF export over a long batch:
//   quorvi-bench-preview [pages, default 1000]
// The pages are the shipped form template prepared with one row per page, each paid by a payer of
// its own. Each figure is the median of a few runs, beside an anchor of the same run:
// - find of a payer on the last page, from the first page, and of a text on no page (the whole
//   walk), beside a plain scan of the same texts with QString::contains and beside painting one
//   page into an image at 96 dpi;
// - the PDF export of every page, beside painting the same pages into an image at 96 dpi.

#include "PageSearch.h"
#include "ReportPdf.h"
#include "samplerows.h"
#include "timing.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFindRuns = 21;
constexpr int kExportRuns = 3;

// Painted as it prints into a white image at 96 dpi, as the JPEG export paints a page.
void paintToImage(const ReportPage& page, QImage& image)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, image.rect(), PaintTarget::Paper);
}

// The anchor of a find: the same texts scanned in the same order, without the walk's bookkeeping.
bool plainScan(const QList<ReportPage>& pages, const QString& text)
{
    for (const ReportPage& page : pages)
        for (qsizetype item = 0; item < page.count(); ++item)
            if (page.text(item).contains(text, Qt::CaseInsensitive))
                return true;
    return false;
}

void print(const char* figure, double ours, double anchor)
{
    std::printf("%-44s %12.3f %12.3f   %8.2f\n", figure, ours, anchor, ours / anchor);
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 1000;

    const ReportTemplate form = readTemplate(QStringLiteral(QUORVI_SHIPPED_TEMPLATE));
    QList<ReportRow> rows;
    const QString lastPayer = QStringLiteral("岳阳市林业局");
    for (int number = 1; number <= count; ++number)
        rows.append(sampleRow(form, number, number == count ? lastPayer : QStringLiteral("缴款单位%1").arg(number)));
    const QList<ReportPage> pages = prepareReport(form, rows);
    const QString nowhere = QStringLiteral("武汉市");
    if (findInPages(pages, lastPayer, {0, 0}).page != count - 1 || findInPages(pages, nowhere, {0, 0}).isValid())
        qFatal("the find does not find what the pages hold");

    QImage image(qRound(form.pageSize.width() * 96 / 254.0), qRound(form.pageSize.height() * 96 / 254.0), QImage::Format_RGB32);
    const double paintOneMs = medianMs(kFindRuns, [](int) {}, [&] { paintToImage(pages.last(), image); });
    const double findLastMs = medianMs(kFindRuns, [](int) {}, [&] { findInPages(pages, lastPayer, {0, 0}); });
    const double findNoneMs = medianMs(kFindRuns, [](int) {}, [&] { findInPages(pages, nowhere, {0, 0}); });
    const double scanLastMs = medianMs(kFindRuns, [](int) {}, [&] { plainScan(pages, lastPayer); });
    const double scanNoneMs = medianMs(kFindRuns, [](int) {}, [&] { plainScan(pages, nowhere); });

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("pages.pdf"));
    const double exportMs = medianMs(kExportRuns, [](int) {}, [&] { exportPagesToPdf(pages, pdf); });
    const double paintAllMs = medianMs(kExportRuns, [](int) {}, [&] {
        for (const ReportPage& page : pages)
            paintToImage(page, image);
    });

    std::printf("%d prepared pages of %s, %d items each; median of %d runs (find), %d runs (export)\n", count,
                QUORVI_SHIPPED_TEMPLATE, int(pages.first().count()), kFindRuns, kExportRuns);
    std::printf("%-44s %12s %12s   %8s\n", "figure (ms)", "ours", "anchor", "ratio");
    print("find, match on the last page / plain scan", findLastMs, scanLastMs);
    print("find, no match / plain scan", findNoneMs, scanNoneMs);
    print("find, match on the last page / paint 1 page", findLastMs, paintOneMs);
    print("find, no match / paint 1 page", findNoneMs, paintOneMs);
    print("PDF export of every page / paint them all", exportMs, paintAllMs);
    std::printf("PDF file: %.1f KiB, %.2f ms per page\n", QFileInfo(pdf).size() / 1024.0, exportMs / count);
    return 0;
}
