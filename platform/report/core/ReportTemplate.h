#pragma once

#include "errors.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// A form template: the page and the items drawn on it. Every position and size is in 0.1 mm from
// the page's top-left corner.
struct TemplateItem
{
    enum class Kind { Text, Line, Rect, Image };

    Kind kind = Kind::Text;
    // Text, rectangle and image: the item's box. Line: from the top-left corner to the bottom-right
    // corner (a horizontal line has height 0, a vertical one width 0).
    QRect rect;
    // Text: literal text with fields of the print buffer in square brackets, "[jkdw]".
    QString text;
    QString fontFamily = QStringLiteral("宋体");
    double fontPoints = 10.5;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Line and rectangle: the pen's width in 0.1 mm.
    int lineWidth = 3;
    QImage image;
    // Off: the item shows in the designer and the preview, never on paper or in page images (a
    // scanned form laid under the fields, for one).
    bool printable = true;

    bool operator==(const TemplateItem&) const = default;
};

// The name of the kind as the designer shows it ("文本", "直线", "矩形", "图片").
QString kindName(TemplateItem::Kind kind);
// The item as a message names it: a text by its text (文本“[jkdw]”, a long one cut after 20
// characters), any other item by its kind and position (直线（左 100，上 200）).
QString itemName(const TemplateItem& item);

// The sides of a page, and of a paper, that the program takes, in 0.1 mm: from 10 mm to 2 m.
constexpr int kSmallestPage = 100;
constexpr int kLargestPage = 20000;

// The page and its items, drawn in the order of the list (and of the file): a later item lies over
// an earlier one.
struct ReportTemplate
{
    QSize pageSize; // 0.1 mm
    QList<TemplateItem> items;

    bool operator==(const ReportTemplate&) const = default;
};

// The farthest position from the page's left (or top) edge that an item may take on a page of that
// width (or height): a file holds only items that meet the box of ten pages' size around their page.
int farthestItemPosition(int pageLength);

// A template file that is no valid template.
class ETemplateError : public Exception
{
    using Exception::Exception;
};

// Reads a template file of at most 64 MB and 100,000 items (the shipped form has 161). Raises
// ETemplateError naming the file and the line of the first fault, and EInOutError when the file
// cannot be read.
ReportTemplate readTemplate(const QString& fileName);

// Writes a template file; an existing file is replaced only when the new one is complete.
// Raises ETemplateError, writing nothing, for a template that could not be read back, and
// EInOutError when it cannot be written.
void writeTemplate(const QString& fileName, const ReportTemplate& report);
