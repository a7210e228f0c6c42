// Speed and size of the PDF of page images beside ImageMagick's, on the same JPEG files:
//   quorvi-bench-pdf [pages, default 50]
// The pages are the shipped form template prepared with a sample row and exported as JPEG images
// at 96 dpi, as the batch PDF makes them. Each figure is the median of a few runs of writing the
// whole PDF; the anchor is `convert <the JPEG files> -compress LZW out.pdf` in the same run.
// ImageMagick's system policy on Debian forbids writing PDF; convert runs with a private policy
// that allows it (see privateMagickHome). ImageMagick stores a page whose pixels are all grey as a
// grey image, a third of the samples of ours, which must be RGB; the size is therefore also given
// beside its PDF of the same pages kept in RGB (-type TrueColor).

#include "JpegExport.h"
#include "JpegFile.h"
#include "PdfImageList.h"
#include "samplerows.h"
#include "timing.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = 5;
constexpr double kSpeedTarget = 2; // at least twice as fast as the anchor
constexpr double kSizeTarget = 1;  // a file no larger than the anchor's

// A home folder whose ImageMagick policy allows writing PDF. ImageMagick reads the user's policy
// after the system's, and the last rule for a coder holds.
QString privateMagickHome(const QTemporaryDir& dir)
{
    const QString home = dir.filePath(QStringLiteral("magick-home"));
    QDir().mkpath(home + QStringLiteral("/.config/ImageMagick"));
    QFile policy(home + QStringLiteral("/.config/ImageMagick/policy.xml"));
    if (!policy.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(policy.fileName()));
    policy.write("<policymap>\n  <policy domain=\"coder\" rights=\"read|write\" pattern=\"PDF\" />\n</policymap>\n");
    return home;
}

void runConvert(const QStringList& images, const QStringList& options, const QString& pdf, const QString& home)
{
    QProcess convert;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    convert.setProcessEnvironment(environment);
    convert.setProcessChannelMode(QProcess::ForwardedChannels);
    convert.start(QStringLiteral("convert"), images + options + QStringList{QStringLiteral("-compress"), QStringLiteral("LZW"), pdf});
    if (!convert.waitForFinished(-1) || convert.exitStatus() != QProcess::NormalExit || convert.exitCode() != 0)
        qFatal("convert failed: %s", qPrintable(convert.errorString()));
}

void print(const char* figure, double ours, double anchor, const char* ratioName, double ratio, double target)
{
    std::printf("%-34s %12.1f %12.1f   %s %6.2f  (target >= %.0f: %s)\n", figure, ours, anchor, ratioName, ratio, target,
                ratio >= target ? "met" : "missed");
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 50;

    QTemporaryDir dir;
    const ReportTemplate form = readTemplate(QStringLiteral(QUORVI_SHIPPED_TEMPLATE));
    QList<ReportRow> rows;
    for (int number = 1; number <= pages; ++number)
        rows.append(sampleRow(form, number));
    const QStringList images = exportPagesToJpeg(prepareReport(form, rows), dir.filePath(QStringLiteral("page")));

    PdfImageList list;
    for (const QString& image : images) {
        list.appendImage(image);
        list.setCompression(list.count() - 1, PdfCompression::Lzw);
    }
    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    const QString theirs = dir.filePath(QStringLiteral("imagemagick.pdf"));
    const QString home = privateMagickHome(dir);

    const double oursMs = medianMs(kRuns, [](int) {}, [&] { list.saveAsPdf(ours); });
    const double theirsMs = medianMs(kRuns, [](int) {}, [&] { runConvert(images, {}, theirs, home); });
    const QString theirsRgb = dir.filePath(QStringLiteral("imagemagick-rgb.pdf"));
    runConvert(images, {QStringLiteral("-type"), QStringLiteral("TrueColor")}, theirsRgb, home);
    const double oursKiB = QFileInfo(ours).size() / 1024.0;
    const double theirsKiB = QFileInfo(theirs).size() / 1024.0;
    const double theirsRgbKiB = QFileInfo(theirsRgb).size() / 1024.0;

    const QSize pixels = readJpeg(images.first()).size();
    std::printf("%d page images of %s, %d x %d pixels; median of %d runs\n", pages, QUORVI_SHIPPED_TEMPLATE,
                pixels.width(), pixels.height(), kRuns);
    std::printf("%-34s %12s %12s   %s\n", "figure", "ours", "anchor", "ratio (anchor / ours)");
    print("PDF written (ms)", oursMs, theirsMs, "speed-up", theirsMs / oursMs, kSpeedTarget);
    print("PDF file size (KiB)", oursKiB, theirsKiB, "size ratio", theirsKiB / oursKiB, kSizeTarget);
    print("PDF file size, anchor in RGB (KiB)", oursKiB, theirsRgbKiB, "size ratio", theirsRgbKiB / oursKiB, kSizeTarget);
    return 0;
}
