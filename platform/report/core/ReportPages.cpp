#include "ReportPages.h"

#include "db.h"
#include "fonts.h"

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
    static const QRegularExpression field(QStringLiteral("\\[([A-Za-z0-9_]+)\\]"));
    QString filled;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : field.globalMatch(text)) {
        const auto value = row.constFind(match.captured(1).toLower());
        filled += text.mid(from, match.capturedStart() - from);
        filled += value != row.constEnd() ? *value : match.captured();
        from = match.capturedEnd();
    }
    return filled + text.mid(from);
}

}

QList<ReportPage> prepareReport(const ReportTemplate& report, const QList<ReportRow>& rows)
{
    QList<ReportPage> pages;
    for (const ReportRow& row : rows) {
        ReportPage page{report.pageSize, report.items};
        for (TemplateItem& item : page.items)
            if (item.kind == TemplateItem::Kind::Text)
                item.text = fillFields(item.text, row);
        pages.append(page);
    }
    return pages;
}

QFont itemFont(const TemplateItem& item)
{
    registerSongFont();
    constexpr double unitsPerPoint = 254.0 / 72.0; // a point is 1/72 inch, 25.4 mm
    QFont font(item.fontFamily);
    font.setPixelSize(qMax(1, qRound(item.fontPoints * unitsPerPoint)));
    font.setBold(item.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void paintItem(QPainter& painter, const TemplateItem& item)
{
    painter.save();
    switch (item.kind) {
    case TemplateItem::Kind::Text:
        painter.setFont(itemFont(item));
        painter.setPen(Qt::black);
        painter.setClipRect(item.rect, Qt::IntersectClip);
        painter.drawText(item.rect, int(item.alignment) | Qt::TextWordWrap, item.text);
        break;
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
    case TemplateItem::Kind::Image: painter.drawImage(QRectF(item.rect), item.image); break;
    }
    painter.restore();
}

void paintPage(QPainter& painter, const ReportPage& page, const QRect& viewport, PaintTarget target)
{
    painter.save();
    painter.setViewport(viewport);
    painter.setWindow(QRect(QPoint(0, 0), page.size));
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    for (const TemplateItem& item : page.items)
        if (target == PaintTarget::Screen || item.printable)
            paintItem(painter, item);
    painter.restore();
}
