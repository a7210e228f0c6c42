/*
 * Turns query rows into prepared pages and draws those pages. reportRows copies each record into a
 * hash keyed by the lower-cased column name. prepareReport gives every row a page that shares the
 * template's item list and stores only the texts whose fields changed; item and text merge those
 * texts back in by index. Drawing maps the page's 0.1 mm onto a viewport and paints the items in
 * order. Text is sized by fitText, which halves its way to the largest pixel size that fits the
 * item's box.
 */
#include "ReportPages.h"

#include "db.h"
#include "fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

QList<ReportRow> reportRows(Query& data)
{
    if (!data.active())
        data.open();
    QList<ReportRow> rows;
    for (data.first(); !data.eof(); data.next()) {
        ReportRow row;
        for (int column = 0; column < data.fieldCount(); ++column)
            row.insert(data.fieldNames()[column].toLower(), data.field(data.recNo(), column).asString());
        rows.append(row);
    }
    return rows;
}

namespace {

QString fillFields(const QString& text, const ReportRow& row)
{
    // Only letters, digits and underscores may stand in the brackets; "[first name]" is left as
    // text.
    static const QRegularExpression field(QStringLiteral("\\[([A-Za-z0-9_]+)\\]"));
    QString filled;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : field.globalMatch(text)) {
        const auto value = row.constFind(match.captured(1).toLower());
        filled += text.mid(from, match.capturedStart() - from);
        // "No. [id]" with id "42" gives "No. 42". An unknown name keeps its brackets.
        filled += value != row.constEnd() ? *value : match.captured();
        from = match.capturedEnd();
    }
    return filled + text.mid(from);
}

}

TemplateItem ReportPage::item(qsizetype index) const
{
    TemplateItem shown = m_items[index];
    shown.text = text(index);
    return shown;
}

const QString& ReportPage::text(qsizetype index) const
{
    const auto filled = m_filledTexts.constFind(index);
    // The reference points into this page's hash or into the shared item list, and stays valid
    // while the page lives.
    return filled != m_filledTexts.cend() ? *filled : m_items[index].text;
}

QList<TemplateItem> ReportPage::items() const
{
    QList<TemplateItem> shown;
    shown.reserve(count());
    for (qsizetype index = 0; index < count(); ++index)
        shown.append(item(index));
    return shown;
}

QList<ReportPage> prepareReport(const ReportTemplate& report, const QList<ReportRow>& rows)
{
    QList<ReportPage> pages;
    pages.reserve(rows.size());
    for (const ReportRow& row : rows) {
        // The page takes the template's list itself, so QList's implicit sharing keeps a single
        // copy of the items.
        ReportPage page(report.pageSize, report.items);
        for (qsizetype index = 0; index < report.items.size(); ++index) {
            const TemplateItem& item = report.items[index];
            if (item.kind != TemplateItem::Kind::Text)
                continue;
            // Only changed texts are stored, so a text without fields costs a page nothing.
            if (QString filled = fillFields(item.text, row); filled != item.text)
                page.m_filledTexts.insert(index, std::move(filled));
        }
        pages.append(std::move(page));
    }
    return pages;
}

namespace {

// 254 / 72, about 3.53 units per point.
constexpr double kUnitsPerPoint = kTenthsPerInch / 72.0; // a point is 1/72 inch
constexpr double kSmallestPoints = 6;           // the smallest size that still reads on the form

int pixelSize(double points)
{
    // 12 pt gives 42.3, rounded to 42 units (4.2 mm); 6 pt gives 21.
    return qMax(1, qRound(points * kUnitsPerPoint));
}

QFont fontOfSize(const TemplateItem& item, int pixels)
{
    registerSongFont();
    QFont font(item.fontFamily);
    font.setPixelSize(pixels);
    font.setBold(item.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

bool fits(const QFont& font, const TemplateItem& item, int flags)
{
    // The text is laid out within the item's box using the same flags it is drawn with.
    const QSizeF needed = QFontMetricsF(font).boundingRect(QRectF(item.rect), flags, item.text).size();
    return needed.width() <= item.rect.width() && needed.height() <= item.rect.height();
}

// The largest pixel size from smallest to largest at which the text fits its box drawn with the
// flags; below smallest when none does. The text grows with its size, so halving finds it.
int largestFitting(const TemplateItem& item, int smallest, int largest, int flags)
{
    // low starts one below smallest and means "none fits". middle rounds up, so setting low to
    // middle always moves the search. With 21 and 41, the first try is 31.
    int low = smallest - 1;
    int high = largest;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (fits(fontOfSize(item, middle), item, flags))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

}

QFont itemFont(const TemplateItem& item)
{
    return fontOfSize(item, pixelSize(item.fontPoints));
}

TextFit fitText(const TemplateItem& item)
{
    const int largest = pixelSize(item.fontPoints);
    // qMin keeps a font set below 6 pt at its own size.
    const int smallest = qMin(largest, pixelSize(kSmallestPoints));
    const int unwrapped = int(item.alignment);
    if (QFont own = fontOfSize(item, largest); fits(own, item, unwrapped))
        return {own, unwrapped};
    // The search stops at largest − 1 because largest already failed. If largest equals smallest,
    // the range is empty and the result falls below smallest.
    if (const int size = largestFitting(item, smallest, largest - 1, unwrapped); size >= smallest)
        return {fontOfSize(item, size), unwrapped};
    const QFont floor = fontOfSize(item, smallest);
    // A box shorter than two lines at 6 pt cannot show a wrapped line, so the text is drawn at 6
    // pt and cut at the box.
    if (item.rect.height() < 2 * QFontMetricsF(floor).height())
        return {floor, unwrapped};
    const int wrapped = unwrapped | Qt::TextWordWrap;
    // The wrapped search includes largest, since wrapping may let the own size fit. qMax keeps 6
    // pt when no wrapped size fits.
    return {fontOfSize(item, qMax(smallest, largestFitting(item, smallest, largest, wrapped))), wrapped};
}

void paintItem(QPainter& painter, const TemplateItem& item)
{
    painter.save();
    switch (item.kind) {
    case TemplateItem::Kind::Text: {
        const TextFit fit = fitText(item);
        painter.setFont(fit.font);
        painter.setPen(Qt::black);
        painter.setClipRect(item.rect, Qt::IntersectClip);
        painter.drawText(item.rect, fit.flags, item.text);
        break;
    }
    case TemplateItem::Kind::Line:
    case TemplateItem::Kind::Rect: {
        // Square ends, so that lines meeting at a corner of a box close it.
        painter.setPen(QPen(Qt::black, item.lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        if (item.kind == TemplateItem::Kind::Line)
            painter.drawLine(item.rect.topLeft(), item.rect.topLeft() + QPoint(item.rect.width(), item.rect.height()));
        else
            painter.drawRect(item.rect);
        break;
    }
    // The image is stretched to fill the item's box.
    case TemplateItem::Kind::Image: painter.drawImage(QRectF(item.rect), item.image); break;
    }
    painter.restore();
}

void paintPage(QPainter& painter, const ReportPage& page, const QRect& viewport, PaintTarget target)
{
    painter.save();
    painter.setViewport(viewport);
    // The window in page units mapped onto the viewport scales every item to the device.
    painter.setWindow(QRect(QPoint(0, 0), page.size()));
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // What reaches past the paper (a scan larger than the page, a box partly off it) is cut there.
    painter.setClipRect(QRect(QPoint(0, 0), page.size()), Qt::IntersectClip);
    for (qsizetype index = 0; index < page.count(); ++index)
        if (const TemplateItem item = page.item(index); target == PaintTarget::Screen || item.printable)
            paintItem(painter, item);
    painter.restore();
}

QPageLayout pageLayoutFor(QSize pageSize)
{
    const bool lying = pageSize.width() > pageSize.height();
    // 2970 × 2100 lies down and becomes paper of 210 × 297 mm in landscape.
    const QSizeF upright(qMin(pageSize.width(), pageSize.height()) / 10.0, qMax(pageSize.width(), pageSize.height()) / 10.0);
    // A standard paper only where the size is exactly its size: the page is never printed on a
    // paper a little larger or smaller.
    return marginlessLayout(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                            lying ? QPageLayout::Landscape : QPageLayout::Portrait);
}

QPageLayout marginlessLayout(const QPageSize& paper, QPageLayout::Orientation orientation)
{
    QPageLayout layout(paper, orientation, QMarginsF());
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

QSize pagePixels(QSize tenths, double dotsPerInch)
{
    // A4, 2100 × 2970 at 96 dpi: 793.7 and 1122.5 round to 794 × 1123 pixels.
    return QSize(qRound(tenths.width() * dotsPerInch / kTenthsPerInch), qRound(tenths.height() * dotsPerInch / kTenthsPerInch));
}
