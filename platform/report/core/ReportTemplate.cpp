#include "ReportTemplate.h"

#include "FileReplacement.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// The file is XML:
//   <template width="2100" height="1400">          page size in 0.1 mm
//     <text x= y= w= h= font="宋体" size="10.5" bold="yes" align="left|center|right"
//           valign="top|middle|bottom" print="no">NO. [xh]</text>
//     <line x= y= w= h= pen="3"/>                  from (x, y) to (x + w, y + h)
//     <rect x= y= w= h= pen="3"/>
//     <image x= y= w= h= print="no">PNG, base64</image>
//   </template>
// Attributes left out take the defaults of TemplateItem.

namespace {

const QString kRoot = QStringLiteral("template");

struct KindName
{
    TemplateItem::Kind kind;
    QLatin1StringView name;
};
constexpr KindName kKinds[] = {
    {TemplateItem::Kind::Text, QLatin1StringView("text")},
    {TemplateItem::Kind::Line, QLatin1StringView("line")},
    {TemplateItem::Kind::Rect, QLatin1StringView("rect")},
    {TemplateItem::Kind::Image, QLatin1StringView("image")},
};

struct AlignmentName
{
    Qt::Alignment flag;
    QLatin1StringView name;
};
constexpr AlignmentName kHorizontal[] = {
    {Qt::AlignLeft, QLatin1StringView("left")},
    {Qt::AlignHCenter, QLatin1StringView("center")},
    {Qt::AlignRight, QLatin1StringView("right")},
};
constexpr AlignmentName kVertical[] = {
    {Qt::AlignTop, QLatin1StringView("top")},
    {Qt::AlignVCenter, QLatin1StringView("middle")},
    {Qt::AlignBottom, QLatin1StringView("bottom")},
};

const TemplateItem kDefaults;

// What lies beyond these limits is damage, not a layout: reading it would cost gigabytes or lead
// the painter into numbers it cannot hold.
constexpr int kSmallestPage = 100;   // 10 mm
constexpr int kLargestPage = 20000;  // 2 m
constexpr int kPagesAround = 10;     // an item must meet the box of ten pages' size around the page
constexpr qint64 kImagePixels = 100'000'000; // all the pictures of a template together

// Whether the closed span [from, from + length] meets the span of kPagesAround page lengths that
// has the page in its middle.
bool meetsAroundPage(qint64 from, qint64 length, int page)
{
    const double middle = page / 2.0;
    const double reach = kPagesAround * page / 2.0;
    return from <= middle + reach && from + length >= middle - reach;
}

// Reads one template file, element by element; the first fault ends it with the file and the line.
// Pictures are decoded only once the whole file has been read and their sizes have passed.
class TemplateReader
{
public:
    // What the reader reads: a template file, or a template about to be written, which must open
    // again once it is saved.
    enum class Source { File, Written };

    TemplateReader(const QString& fileName, QIODevice& device, Source source = Source::File)
        : m_fileName(fileName), m_xml(&device), m_source(source)
    {
    }

    ReportTemplate read()
    {
        ReportTemplate report;
        if (!m_xml.readNextStartElement() || m_xml.name() != kRoot)
            fail(QStringLiteral("文件不以 <%1> 开头").arg(kRoot));
        checkAttributes({QStringLiteral("width"), QStringLiteral("height")});
        report.pageSize = QSize(pageLength(QStringLiteral("width"), QStringLiteral("宽度")),
                                pageLength(QStringLiteral("height"), QStringLiteral("高度")));
        while (m_xml.readNextStartElement())
            report.items.append(item(report.pageSize));
        if (m_xml.hasError())
            fail(xmlFault());
        auto picture = m_pictures.cbegin(); // one for each image item, in the items' order
        for (TemplateItem& item : report.items)
            if (item.kind == TemplateItem::Kind::Image)
                item.image = decoded(*picture++);
        return report;
    }

private:
    // A picture read from the file and not yet decoded: its PNG bytes and the line of its element.
    struct Picture
    {
        QByteArray png;
        qint64 line;
    };

    [[noreturn]] void fail(const QString& what) const { failAt(m_xml.lineNumber(), what); }

    [[noreturn]] void failAt(qint64 line, const QString& what) const
    {
        if (m_source == Source::Written)
            throw ETemplateError(QStringLiteral("报表模板 %1 不能保存：%2").arg(m_fileName, what));
        throw ETemplateError(QStringLiteral("报表模板 %1 已损坏（第 %2 行）：%3").arg(m_fileName).arg(line).arg(what));
    }

    QString xmlFault() const
    {
        switch (m_xml.error()) {
        case QXmlStreamReader::PrematureEndOfDocumentError: return QStringLiteral("文件不完整");
        case QXmlStreamReader::UnexpectedElementError: return QStringLiteral("文字中含有元素");
        default: return QStringLiteral("不是正确的 XML");
        }
    }

    void checkAttributes(const QStringList& known)
    {
        for (const QXmlStreamAttribute& attribute : m_xml.attributes())
            if (!known.contains(attribute.name()))
                fail(QStringLiteral("<%1> 没有属性“%2”").arg(m_xml.name(), attribute.name()));
    }

    QString attribute(const QString& name) const { return m_xml.attributes().value(name).toString(); }

    // A whole number of at least the minimum; a missing attribute gives the default.
    int number(const QString& name, int minimum, std::optional<int> defaultValue = std::nullopt)
    {
        if (!m_xml.attributes().hasAttribute(name)) {
            if (defaultValue)
                return *defaultValue;
            fail(QStringLiteral("<%1> 缺少属性“%2”").arg(m_xml.name(), name));
        }
        bool ok = false;
        const int value = attribute(name).toInt(&ok);
        if (!ok || value < minimum)
            fail(QStringLiteral("%1 的值“%2”无效").arg(name, attribute(name)));
        return value;
    }

    int pageLength(const QString& name, const QString& caption)
    {
        const int length = number(name, 1);
        if (length < kSmallestPage || length > kLargestPage)
            fail(QStringLiteral("页面%1 %2 毫米不在 10 毫米至 2 米之间").arg(caption, QLocale::c().toString(length / 10.0, 'g', QLocale::FloatingPointShortest)));
        return length;
    }

    bool yesNo(const QString& name, bool defaultValue)
    {
        const QString text = attribute(name);
        if (text.isEmpty() && !m_xml.attributes().hasAttribute(name))
            return defaultValue;
        if (text == QLatin1String("yes") || text == QLatin1String("no"))
            return text == QLatin1String("yes");
        fail(QStringLiteral("%1 的值只能是“yes”或“no”，不是“%2”").arg(name, text));
    }

    template <std::size_t N>
    Qt::Alignment alignment(const QString& name, const AlignmentName (&names)[N], Qt::Alignment defaultValue)
    {
        if (!m_xml.attributes().hasAttribute(name))
            return defaultValue;
        const QString text = attribute(name);
        for (const AlignmentName& known : names)
            if (text == known.name)
                return known.flag;
        fail(QStringLiteral("%1 的值“%2”无效").arg(name, text));
    }

    // The item's box, which must meet the box of ten pages around the page and whose far corner
    // must be a number that a rectangle holds.
    QRect box(bool isLine, const QSize& page)
    {
        const qint64 x = number(QStringLiteral("x"), 0);
        const qint64 y = number(QStringLiteral("y"), 0);
        const qint64 w = number(QStringLiteral("w"), isLine ? 0 : 1);
        const qint64 h = number(QStringLiteral("h"), isLine ? 0 : 1);
        if (x + w > std::numeric_limits<int>::max() || y + h > std::numeric_limits<int>::max())
            fail(QStringLiteral("项目的位置超出范围"));
        if (!meetsAroundPage(x, w, page.width()) || !meetsAroundPage(y, h, page.height()))
            fail(QStringLiteral("项目远在页面之外"));
        return QRect(int(x), int(y), int(w), int(h));
    }

    TemplateItem item(const QSize& page)
    {
        TemplateItem item;
        const auto* kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                        [this](const KindName& k) { return m_xml.name() == k.name; });
        if (kind == std::end(kKinds))
            fail(QStringLiteral("<%1> 不是模板的项目").arg(m_xml.name()));
        item.kind = kind->kind;

        QStringList known{"x", "y", "w", "h", "print"};
        switch (item.kind) {
        case TemplateItem::Kind::Text: known << "font" << "size" << "bold" << "align" << "valign"; break;
        case TemplateItem::Kind::Line:
        case TemplateItem::Kind::Rect: known << "pen"; break;
        case TemplateItem::Kind::Image: break;
        }
        checkAttributes(known);
        item.rect = box(item.kind == TemplateItem::Kind::Line, page);
        item.printable = yesNo(QStringLiteral("print"), true);

        switch (item.kind) {
        case TemplateItem::Kind::Text: readText(item); break;
        case TemplateItem::Kind::Line:
        case TemplateItem::Kind::Rect:
            item.lineWidth = number(QStringLiteral("pen"), 1, kDefaults.lineWidth);
            m_xml.skipCurrentElement();
            break;
        case TemplateItem::Kind::Image: readPicture(); break;
        }
        return item;
    }

    void readText(TemplateItem& item)
    {
        if (m_xml.attributes().hasAttribute(QStringLiteral("font")))
            item.fontFamily = attribute(QStringLiteral("font"));
        if (m_xml.attributes().hasAttribute(QStringLiteral("size"))) {
            bool ok = false;
            item.fontPoints = attribute(QStringLiteral("size")).toDouble(&ok);
            if (!ok || !std::isfinite(item.fontPoints) || item.fontPoints < 1 || item.fontPoints > 200)
                fail(QStringLiteral("字号“%1”无效").arg(attribute(QStringLiteral("size"))));
        }
        item.bold = yesNo(QStringLiteral("bold"), false);
        item.alignment = alignment(QStringLiteral("align"), kHorizontal, Qt::AlignLeft)
            | alignment(QStringLiteral("valign"), kVertical, Qt::AlignVCenter);
        item.text = elementText();
    }

    // Takes the picture's size from its PNG header and keeps its bytes for decoding at the end; the
    // pictures together must stay within the budget.
    void readPicture()
    {
        const qint64 line = m_xml.lineNumber();
        QByteArray png = QByteArray::fromBase64(elementText().toLatin1());
        QBuffer buffer(&png);
        const QSize size = QImageReader(&buffer, "png").size();
        if (size.isEmpty())
            failAt(line, QStringLiteral("图片不是 PNG 图像"));
        m_pixels += qint64(size.width()) * size.height();
        if (m_pixels > kImagePixels)
            failAt(line, QStringLiteral("图片合计超过 1 亿像素"));
        m_pictures.append({std::move(png), line});
    }

    QImage decoded(const Picture& picture) const
    {
        QImage image;
        if (!image.loadFromData(picture.png, "PNG"))
            failAt(picture.line, QStringLiteral("图片数据无法解码"));
        return image.convertToFormat(QImage::Format_ARGB32);
    }

    QString elementText()
    {
        const QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            fail(xmlFault());
        return text;
    }

    const QString& m_fileName;
    QXmlStreamReader m_xml;
    Source m_source;
    qint64 m_pixels = 0;
    QList<Picture> m_pictures;
};

QString alignmentName(Qt::Alignment alignment, const auto& names)
{
    for (const AlignmentName& known : names)
        if (alignment & known.flag)
            return known.name;
    return {};
}

void writeItem(QXmlStreamWriter& xml, const TemplateItem& item)
{
    xml.writeStartElement(kKinds[int(item.kind)].name);
    xml.writeAttribute(QStringLiteral("x"), QString::number(item.rect.x()));
    xml.writeAttribute(QStringLiteral("y"), QString::number(item.rect.y()));
    xml.writeAttribute(QStringLiteral("w"), QString::number(item.rect.width()));
    xml.writeAttribute(QStringLiteral("h"), QString::number(item.rect.height()));
    switch (item.kind) {
    case TemplateItem::Kind::Text:
        if (item.fontFamily != kDefaults.fontFamily)
            xml.writeAttribute(QStringLiteral("font"), item.fontFamily);
        if (item.fontPoints != kDefaults.fontPoints)
            xml.writeAttribute(QStringLiteral("size"), QString::number(item.fontPoints, 'g', 12));
        if (item.bold)
            xml.writeAttribute(QStringLiteral("bold"), QStringLiteral("yes"));
        if (!(item.alignment & Qt::AlignLeft))
            xml.writeAttribute(QStringLiteral("align"), alignmentName(item.alignment, kHorizontal));
        if (!(item.alignment & Qt::AlignVCenter))
            xml.writeAttribute(QStringLiteral("valign"), alignmentName(item.alignment, kVertical));
        break;
    case TemplateItem::Kind::Line:
    case TemplateItem::Kind::Rect:
        if (item.lineWidth != kDefaults.lineWidth)
            xml.writeAttribute(QStringLiteral("pen"), QString::number(item.lineWidth));
        break;
    case TemplateItem::Kind::Image: break;
    }
    if (!item.printable)
        xml.writeAttribute(QStringLiteral("print"), QStringLiteral("no"));
    if (item.kind == TemplateItem::Kind::Text) {
        xml.writeCharacters(item.text);
    } else if (item.kind == TemplateItem::Kind::Image) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        item.image.save(&buffer, "PNG");
        xml.writeCharacters(QString::fromLatin1(png.toBase64()));
    }
    xml.writeEndElement();
}

}

ReportTemplate readTemplate(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw fileError(QStringLiteral("open"), file);
    return TemplateReader(fileName, file).read();
}

void writeTemplate(const QString& fileName, const ReportTemplate& report)
{
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(kRoot);
    xml.writeAttribute(QStringLiteral("width"), QString::number(report.pageSize.width()));
    xml.writeAttribute(QStringLiteral("height"), QString::number(report.pageSize.height()));
    for (const TemplateItem& item : report.items)
        writeItem(xml, item);
    xml.writeEndElement();
    xml.writeEndDocument();

    // A template that the reader would refuse (an item far off the page, pictures beyond the
    // budget) is not written: the file saved must open again.
    QBuffer written(&text);
    written.open(QIODevice::ReadOnly);
    TemplateReader(fileName, written, TemplateReader::Source::Written).read();

    FileReplacement file(fileName);
    if (!file.open())
        throw fileError(QStringLiteral("create"), fileName, file.errorString());
    if (!file.write(text) || !file.commit())
        throw fileError(QStringLiteral("write"), fileName, file.errorString());
}
