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

struct ReportTemplate
{
    QSize pageSize; // 0.1 mm
    QList<TemplateItem> items;

    bool operator==(const ReportTemplate&) const = default;
};

// A template file that is no valid template.
class ETemplateError : public Exception
{
    using Exception::Exception;
};

// Reads a template file. Raises ETemplateError naming the file and the line of the first fault,
// and EInOutError when the file cannot be read.
ReportTemplate readTemplate(const QString& fileName);

// Writes a template file; an existing file is replaced only when the new one is complete.
// Raises ETemplateError, writing nothing, for a template that could not be read back, and
// EInOutError when it cannot be written.
void writeTemplate(const QString& fileName, const ReportTemplate& report);
