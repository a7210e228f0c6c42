/*
 * Reads and writes the operator's page setup as one section of an INI file in the user's
 * configuration folder. keepPageSetup writes the printer name, the paper's key, its size and
 * margins in millimetres and the orientation word. keptPageSetup reads them back and rebuilds a
 * QPageLayout, and refuses the whole file when any value is missing, unreadable, out of range or
 * does not fit the paper. The paper's key is tried first, and the written width and height are
 * used only when the key names no standard paper.
 */
#include "KeptPageSetup.h"

#include "ReportTemplate.h"
#include "ini.h"

#include <QDir>
#include <QFileInfo>
#include <QSizeF>
#include <QStandardPaths>

namespace {

const QString kSection = QStringLiteral("PageSetup");
const QString kPrinter = QStringLiteral("Printer");
const QString kPaper = QStringLiteral("Paper");
const QString kWidth = QStringLiteral("PaperWidth");
const QString kHeight = QStringLiteral("PaperHeight");
const QString kOrientation = QStringLiteral("Orientation");
const QString kMargins = QStringLiteral("Margins");
const QString kLandscape = QStringLiteral("landscape");
const QString kPortrait = QStringLiteral("portrait");

// The template's page limits divided by ten, so that the file's millimetres can be checked against
// them.
constexpr double kSmallestPaper = kSmallestPage / 10.0; // mm
constexpr double kLargestPaper = kLargestPage / 10.0;   // mm

QString millimetres(double value)
{
    // Up to ten significant digits with no trailing zeros: 210 gives "210" and 215.9 gives
    // "215.9", so a value reads back as it was written.
    return QString::number(value, 'g', 10);
}

// The paper of the key ("A5"), or the one of the size in millimetres when the key names no
// standard paper; an invalid one when the size is no paper.
QPageSize paper(const QString& key, double width, double height)
{
    // Custom is skipped even when its key matches, because it carries no size; such a file falls
    // through to the width and height.
    for (int id = 0; id <= QPageSize::LastPageSize; ++id)
        if (key == QPageSize::key(QPageSize::PageSizeId(id)) && id != QPageSize::Custom)
            return QPageSize(QPageSize::PageSizeId(id));
    // A number that did not parse reads as 0, which is below the smallest paper and so gives an
    // invalid size.
    const auto within = [](double length) { return length >= kSmallestPaper && length <= kLargestPaper; };
    if (!within(width) || !within(height))
        return {};
    // ExactMatch keeps the written size as it is, rather than letting Qt round it to a nearby
    // standard paper.
    return QPageSize(QSizeF(width, height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

}

QString keptPageSetupFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(QStringLiteral("pagesetup.ini"));
}

std::optional<KeptPageSetup> keptPageSetup()
{
    const IniFile file(keptPageSetupFile());
    const auto read = [&](const QString& key) { return file.readString(kSection, key, QString()); };
    const QPageSize size = paper(read(kPaper), read(kWidth).toDouble(), read(kHeight).toDouble());
    // Exactly four comma-separated values are needed, in the order left, top, right, bottom that
    // keepPageSetup writes.
    const QStringList margins = read(kMargins).split(QLatin1Char(','));
    if (!size.isValid() || margins.size() != 4)
        return std::nullopt;
    double sides[4];
    for (int side = 0; side < 4; ++side) {
        bool ok = false;
        sides[side] = margins[side].toDouble(&ok);
        // Written as a negated range test so that a NaN, which fails every comparison, is refused
        // as well.
        if (!ok || !(sides[side] >= 0 && sides[side] <= kLargestPaper))
            return std::nullopt;
    }
    const QMarginsF border(sides[0], sides[1], sides[2], sides[3]);
    // Any word other than "landscape", including none, counts as portrait.
    const auto orientation = read(kOrientation) == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    QPageLayout layout(size, orientation, border, QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    // Any difference between the margins the layout holds and those read counts as margins that do
    // not fit the paper.
    if (!layout.isValid() || layout.margins(QPageLayout::Millimeter) != border)
        return std::nullopt;
    return KeptPageSetup{read(kPrinter), layout};
}

void keepPageSetup(const KeptPageSetup& setup)
{
    const QSizeF size = setup.layout.pageSize().size(QPageSize::Millimeter);
    const QMarginsF margins = setup.layout.margins(QPageLayout::Millimeter);
    // The configuration folder may not exist yet on a first run, so it is made before the file is
    // written.
    QDir().mkpath(QFileInfo(keptPageSetupFile()).path());
    IniFile(keptPageSetupFile())
        .writeStrings(kSection, {{kPrinter, setup.printerName},
                                 {kPaper, setup.layout.pageSize().key()},
                                 {kWidth, millimetres(size.width())},
                                 {kHeight, millimetres(size.height())},
                                 {kOrientation, setup.layout.orientation() == QPageLayout::Landscape ? kLandscape : kPortrait},
                                 {kMargins, QStringLiteral("%1,%2,%3,%4").arg(millimetres(margins.left()), millimetres(margins.top()),
                                                                            millimetres(margins.right()), millimetres(margins.bottom()))}});
}
