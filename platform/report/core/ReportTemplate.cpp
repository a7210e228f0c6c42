#include "ReportTemplate.h"

#include "FileReplacement.h"

#include <QBuffer>
#include <QFile>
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

// Reads one template file, element by element; the first fault ends it with the file and the line.
class TemplateReader
{
public:
    TemplateReader(const QString& fileName, QIODevice& device) : m_fileName(fileName), m_xml(&device) {}

    ReportTemplate read()
    {
        ReportTemplate report;
        if (!m_xml.readNextStartElement() || m_xml.name() != kRoot)
            fail(QStringLiteral("the file does not start with <%1>").arg(kRoot));
        checkAttributes({QStringLiteral("width"), QStringLiteral("height")});
        report.pageSize = QSize(number(QStringLiteral("width"), 1), number(QStringLiteral("height"), 1));
        while (m_xml.readNextStartElement())
            report.items.append(item());
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return report;
    }

private:
    [[noreturn]] void fail(const QString& what) const
    {
        throw ETemplateError(QStringLiteral("The report template %1 is damaged at line %2: %3")
                                 .arg(m_fileName)
                                 .arg(m_xml.lineNumber())
                                 .arg(what));
    }

    void checkAttributes(const QStringList& known)
    {
        for (const QXmlStreamAttribute& attribute : m_xml.attributes())
            if (!known.contains(attribute.name()))
                fail(QStringLiteral("<%1> has no attribute \"%2\"").arg(m_xml.name(), attribute.name()));
    }

    QString attribute(const QString& name) const { return m_xml.attributes().value(name).toString(); }

    // A whole number of at least the minimum; a missing attribute gives the default.
    int number(const QString& name, int minimum, std::optional<int> defaultValue = std::nullopt)
    {
        if (!m_xml.attributes().hasAttribute(name)) {
            if (defaultValue)
                return *defaultValue;
            fail(QStringLiteral("<%1> needs the attribute \"%2\"").arg(m_xml.name(), name));
        }
        bool ok = false;
        const int value = attribute(name).toInt(&ok);
        if (!ok || value < minimum)
            fail(QStringLiteral("\"%1\" is no valid %2").arg(attribute(name), name));
        return value;
    }

    bool yesNo(const QString& name, bool defaultValue)
    {
        const QString text = attribute(name);
        if (text.isEmpty() && !m_xml.attributes().hasAttribute(name))
            return defaultValue;
        if (text == QLatin1String("yes") || text == QLatin1String("no"))
            return text == QLatin1String("yes");
        fail(QStringLiteral("%1 must be \"yes\" or \"no\", not \"%2\"").arg(name, text));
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
        fail(QStringLiteral("\"%1\" is no valid %2").arg(text, name));
    }

    TemplateItem item()
    {
        TemplateItem item;
        const auto* kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                        [this](const KindName& k) { return m_xml.name() == k.name; });
        if (kind == std::end(kKinds))
            fail(QStringLiteral("<%1> is no item of a template").arg(m_xml.name()));
        item.kind = kind->kind;

        QStringList known{"x", "y", "w", "h", "print"};
        switch (item.kind) {
        case TemplateItem::Kind::Text: known << "font" << "size" << "bold" << "align" << "valign"; break;
        case TemplateItem::Kind::Line:
        case TemplateItem::Kind::Rect: known << "pen"; break;
        case TemplateItem::Kind::Image: break;
        }
        checkAttributes(known);
        const bool isLine = item.kind == TemplateItem::Kind::Line;
        item.rect = QRect(number(QStringLiteral("x"), 0), number(QStringLiteral("y"), 0),
                          number(QStringLiteral("w"), isLine ? 0 : 1), number(QStringLiteral("h"), isLine ? 0 : 1));
        item.printable = yesNo(QStringLiteral("print"), true);

        switch (item.kind) {
        case TemplateItem::Kind::Text: readText(item); break;
        case TemplateItem::Kind::Line:
        case TemplateItem::Kind::Rect:
            item.lineWidth = number(QStringLiteral("pen"), 1, kDefaults.lineWidth);
            m_xml.skipCurrentElement();
            break;
        case TemplateItem::Kind::Image: readImage(item); break;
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
            if (!ok || item.fontPoints < 1 || item.fontPoints > 200)
                fail(QStringLiteral("\"%1\" is no valid font size").arg(attribute(QStringLiteral("size"))));
        }
        item.bold = yesNo(QStringLiteral("bold"), false);
        item.alignment = alignment(QStringLiteral("align"), kHorizontal, Qt::AlignLeft)
            | alignment(QStringLiteral("valign"), kVertical, Qt::AlignVCenter);
        item.text = elementText();
    }

    void readImage(TemplateItem& item)
    {
        const QByteArray png = QByteArray::fromBase64(elementText().toLatin1());
        if (!item.image.loadFromData(png, "PNG"))
            fail(QStringLiteral("the image is no PNG picture"));
        item.image = item.image.convertToFormat(QImage::Format_ARGB32);
    }

    QString elementText()
    {
        const QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return text;
    }

    const QString& m_fileName;
    QXmlStreamReader m_xml;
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

    FileReplacement file(fileName);
    if (!file.open())
        throw fileError(QStringLiteral("create"), fileName, file.errorString());
    if (!file.write(text) || !file.commit())
        throw fileError(QStringLiteral("write"), fileName, file.errorString());
}
