#pragma once

#include "ReportTemplate.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QPageLayout>
#include <functional>

class QPainter;
class Query;

// One row of the report's data: the text of each column, by column name.
using ReportRow = QHash<QString, QString>;

// The rows of a query as the report reads them, from the first to the last, each column's text as
// its field gives it. A closed query is opened first.
QList<ReportRow> reportRows(Query& data);

// One prepared page, ready to draw: the template's items with their fields filled in. Pages are
// values; nothing changes them once prepared. The pages prepared from one template share its list
// of items, which no page writes to, and each keeps apart only the texts its row fills in: a batch
// costs a page its filled texts, not a copy of the form.
class ReportPage
{
public:
    ReportPage() = default;
    // A page of these items as they are (a print file's page).
    ReportPage(QSize size, QList<TemplateItem> items) : m_size(size), m_items(std::move(items)) {}

    QSize size() const { return m_size; } // 0.1 mm
    qsizetype count() const { return m_items.size(); }
    // The item as the page shows it, with its fields filled in.
    TemplateItem item(qsizetype index) const;
    // The text of the item as the page shows it.
    const QString& text(qsizetype index) const;
    // Every item as the page shows it, in drawing order.
    QList<TemplateItem> items() const;
    // Whether the page draws the items of that list itself, not a copy of them.
    bool sharesItemsWith(const QList<TemplateItem>& items) const { return m_items.isSharedWith(items); }

    bool operator==(const ReportPage& other) const { return m_size == other.m_size && items() == other.items(); }

private:
    friend QList<ReportPage> prepareReport(const ReportTemplate& report, const QList<ReportRow>& rows);

    QSize m_size;
    QList<TemplateItem> m_items;
    QHash<qsizetype, QString> m_filledTexts; // by the item's index, where the row changed the text
};

// One page per row, in the rows' order: each text item's "[column]" fields replaced by the row's
// text of that column. A name in brackets that is no column of the row stays as it is written.
QList<ReportPage> prepareReport(const ReportTemplate& report, const QList<ReportRow>& rows);

// The page as it shows, with every item, or as it prints: without the items that do not print.
enum class PaintTarget { Screen, Paper };

// Draws the page into the viewport, a rectangle of the painter's device in its own pixels: the
// page's 0.1 mm become the viewport, so the same items land on the same millimetres on screen,
// paper and image. Items are drawn in their order, later ones over earlier ones, and cut at the
// page's edges. Fonts are sized in the page's units and not hinted, so text keeps its width on
// every device. The designer, the preview, the printer and the page images all draw through here.
void paintPage(QPainter& painter, const ReportPage& page, const QRect& viewport, PaintTarget target);

// Draws one item in the painter's current coordinates, which must be the page's 0.1 mm.
void paintItem(QPainter& painter, const TemplateItem& item);

// The font of a text item at its own size, in the page's units (0.1 mm).
QFont itemFont(const TemplateItem& item);

// Runs after each page of a long export is done, with the number of pages done; callers let the
// window repaint there.
using PageProgress = std::function<void(int pagesDone)>;

// How a text item is drawn into its box: the font and the drawing flags.
struct TextFit
{
    QFont font;
    int flags;
};

// A text that fits its box on its lines is drawn at its own size. One too wide is drawn smaller,
// down to 6 pt, so that it stays whole on its line. Only when it is still too wide at 6 pt and the
// box holds two lines of that size does it wrap, at the largest size whose lines fit; otherwise it
// is drawn at 6 pt and cut at the box.
TextFit fitText(const TemplateItem& item);

// The page layout for pages of the size (0.1 mm): that paper, upright or lying by the page's
// shape, no margins. Printers and PDF files lay their pages out by it.
QPageLayout pageLayoutFor(QSize pageSize);
// The paper in the orientation, without margins, the page drawn on the full paper.
QPageLayout marginlessLayout(const QPageSize& paper, QPageLayout::Orientation orientation);

// A size in 0.1 mm in the pixels of a device of the resolution (dots per inch).
QSize pagePixels(QSize tenths, double dotsPerInch);

// The page's unit, 0.1 mm, in an inch.
constexpr double kTenthsPerInch = 254.0;
