/*
 * Turns template items into XML elements and back. The writer emits each item's kind and box, plus
 * only those attributes that differ from a default TemplateItem, and encodes each distinct image
 * once as base64 PNG. The reader checks each element against the attributes its kind allows and
 * against the reader's bounds, failing through failAt at the first fault. While reading, pictures
 * are only sized from their PNG headers and shared by their bytes; decodePictures decodes them
 * afterwards, in the order the items were read.
 */
#include "ItemXml.h"

#include "PictureFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QLocale>
#include <QXmlStreamWriter>
#include <span>

namespace {

struct KindName
{
    TemplateItem::Kind kind;
    QLatin1StringView name;
};
// The writer indexes this array by int(kind), so the entries must stay in the order of the Kind
// values.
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

// A default-built item, whose fields are the values the writer leaves out and the reader falls
// back to.
const TemplateItem kDefaults;

// The name of the first listed flag that is set in the alignment, or an empty string when none is.
QString alignmentName(Qt::Alignment alignment, std::span<const AlignmentName> names)
{
    for (const AlignmentName& known : names)
        if (alignment & known.flag)
            return known.name;
    return {};
}

}

QString ItemXmlReader::xmlFault() const
{
    switch (m_xml.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError: return QStringLiteral("文件不完整");
    case QXmlStreamReader::UnexpectedElementError: return QStringLiteral("文字中含有元素");
    default: return QStringLiteral("不是正确的 XML");
    }
}

void ItemXmlReader::checkFileSize() const
{
    // Compared before any parsing; the shift by 20 bits shows the bound in whole megabytes rounded
    // down, e.g. 10485760 bytes as 10.
    if (m_xml.device()->size() > m_bounds.bytes)
        failAt(1, QStringLiteral("文件超过 %1 MB").arg(m_bounds.bytes >> 20));
}

void ItemXmlReader::checkAttributes(const QStringList& known)
{
    for (const QXmlStreamAttribute& attribute : m_xml.attributes())
        if (!known.contains(attribute.name()))
            fail(QStringLiteral("<%1> 没有属性“%2”").arg(m_xml.name(), attribute.name()));
}

int ItemXmlReader::number(const QString& name, int minimum, std::optional<int> defaultValue)
{
    // Without the attribute and without a default, fail() throws, so control never goes on to
    // parse it.
    if (!m_xml.attributes().hasAttribute(name)) {
        if (defaultValue)
            return *defaultValue;
        fail(QStringLiteral("<%1> 缺少属性“%2”").arg(m_xml.name(), name));
    }
    bool ok = false;
    const int value = attribute(name).toInt(&ok);
    // toInt fails on text such as "1.5", on an empty value and on a number beyond int, and each of
    // these fails like a value below the minimum.
    if (!ok || value < minimum)
        fail(QStringLiteral("%1 的值“%2”无效").arg(name, attribute(name)));
    return value;
}

QSize ItemXmlReader::pageSize()
{
    checkAttributes({QStringLiteral("width"), QStringLiteral("height")});
    return QSize(pageLength(QStringLiteral("width"), QStringLiteral("宽度")),
                 pageLength(QStringLiteral("height"), QStringLiteral("高度")));
}

int ItemXmlReader::pageLength(const QString& name, const QString& caption)
{
    const int length = number(name, 1);
    // Lengths are in 0.1 mm, so the fault shows the length divided by 10 as millimetres, e.g. 25
    // as 2.5.
    if (length < kSmallestPage || length > kLargestPage)
        fail(QStringLiteral("页面%1 %2 毫米不在 10 毫米至 2 米之间").arg(caption, QLocale::c().toString(length / 10.0, 'g', QLocale::FloatingPointShortest)));
    return length;
}

bool ItemXmlReader::yesNo(const QString& name, bool defaultValue)
{
    const QString text = attribute(name);
    // An attribute that is present but empty is not taken as missing: it fails below as neither
    // yes nor no.
    if (text.isEmpty() && !m_xml.attributes().hasAttribute(name))
        return defaultValue;
    if (text == QLatin1String("yes") || text == QLatin1String("no"))
        return text == QLatin1String("yes");
    fail(QStringLiteral("%1 的值只能是“yes”或“no”，不是“%2”").arg(name, text));
}

Qt::Alignment ItemXmlReader::alignment(const QString& name, bool horizontal, Qt::Alignment defaultValue)
{
    if (!m_xml.attributes().hasAttribute(name))
        return defaultValue;
    const QString text = attribute(name);
    for (const AlignmentName& known : horizontal ? std::span<const AlignmentName>(kHorizontal) : std::span<const AlignmentName>(kVertical))
        if (text == known.name)
            return known.flag;
    fail(QStringLiteral("%1 的值“%2”无效").arg(name, text));
}

// The item's box, whose far corner must be a number that a rectangle holds.
QRect ItemXmlReader::box(bool isLine)
{
    // Read into qint64 so that x + w cannot overflow before it is compared with the int maximum;
    // lines may be 0 wide or high, while other items must be at least 1.
    const qint64 x = number(QStringLiteral("x"), 0);
    const qint64 y = number(QStringLiteral("y"), 0);
    const qint64 w = number(QStringLiteral("w"), isLine ? 0 : 1);
    const qint64 h = number(QStringLiteral("h"), isLine ? 0 : 1);
    if (x + w > std::numeric_limits<int>::max() || y + h > std::numeric_limits<int>::max())
        fail(QStringLiteral("项目的位置超出范围"));
    return QRect(int(x), int(y), int(w), int(h));
}

TemplateItem ItemXmlReader::item(const QSize& page)
{
    // Counted first, so the first item past the bound fails at its own element.
    if (++m_items > m_bounds.items)
        fail(QStringLiteral("项目超过 %1 个").arg(m_bounds.items));
    // The element's line is kept for the later fault about its position, because reading the
    // item's content moves the reader on.
    const qint64 line = m_xml.lineNumber();
    TemplateItem item;
    const auto* kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                    [this](const KindName& k) { return m_xml.name() == k.name; });
    if (kind == std::end(kKinds))
        fail(QStringLiteral("<%1> 不是%2的项目").arg(m_xml.name(), m_owner));
    item.kind = kind->kind;

    // Every kind accepts the box and print; the switch adds each kind's own attributes.
    QStringList known{"x", "y", "w", "h", "print"};
    switch (item.kind) {
    case TemplateItem::Kind::Text: known << "font" << "size" << "bold" << "align" << "valign"; break;
    case TemplateItem::Kind::Line:
    case TemplateItem::Kind::Rect: known << "pen"; break;
    case TemplateItem::Kind::Image: break;
    }
    checkAttributes(known);
    item.rect = box(item.kind == TemplateItem::Kind::Line);
    item.printable = yesNo(QStringLiteral("print"), true);

    switch (item.kind) {
    case TemplateItem::Kind::Text: readText(item); break;
    case TemplateItem::Kind::Line:
    case TemplateItem::Kind::Rect:
        item.lineWidth = number(QStringLiteral("pen"), 1, kDefaults.lineWidth);
        // Line and rect elements have no content to read; skipping leaves the reader at the
        // element's end, as reading text does for the other kinds.
        m_xml.skipCurrentElement();
        break;
    case TemplateItem::Kind::Image: readPicture(); break;
    }
    // Checked once the item is whole, so that the fault names it by its text.
    if (item.rect.x() > farthestItemPosition(page.width()) || item.rect.y() > farthestItemPosition(page.height()))
        failAt(line, QStringLiteral("%1远在页面之外").arg(itemName(item)));
    return item;
}

void ItemXmlReader::readText(TemplateItem& item)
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
    item.alignment = alignment(QStringLiteral("align"), true, Qt::AlignLeft)
        | alignment(QStringLiteral("valign"), false, Qt::AlignVCenter);
    item.text = elementText();
}

// Takes the picture's size from its PNG header and keeps its bytes for decoding at the end; the
// pictures together must stay within the budget. Bytes met before are the picture met before.
void ItemXmlReader::readPicture()
{
    const qint64 line = m_xml.lineNumber();
    // The decoded bytes are the key for reuse, so identical pictures in different elements share
    // one entry and are counted once.
    QByteArray png = QByteArray::fromBase64(elementText().toLatin1());
    if (const auto known = m_pictureOfPng.constFind(png); known != m_pictureOfPng.cend()) {
        m_itemPictures.append(*known);
        return;
    }
    QBuffer buffer(&png);
    // size() reads only the header; an empty size means the bytes are not a PNG it can measure.
    const QSize size = QImageReader(&buffer, "png").size();
    if (size.isEmpty())
        failAt(line, QStringLiteral("图片不是 PNG 图像"));
    // The product is taken in qint64, since one 50000 × 50000 header alone gives 2.5 billion
    // pixels, beyond int.
    m_pixels += qint64(size.width()) * size.height();
    if (m_pixels > kPicturePixels)
        failAt(line, QStringLiteral("图片合计超过 1 亿像素"));
    // The new picture's index is taken before appending, so both the map and the item list point
    // at it.
    m_pictureOfPng.insert(png, m_pictures.size());
    m_itemPictures.append(m_pictures.size());
    m_pictures.append({std::move(png), line, QImage()});
}

void ItemXmlReader::decodePictures(QList<TemplateItem>& items)
{
    for (TemplateItem& item : items) {
        if (item.kind != TemplateItem::Kind::Image)
            continue;
        // m_decoded walks m_itemPictures in step with the image items, which only holds if the
        // items come in reading order.
        Picture& picture = m_pictures[m_itemPictures.at(m_decoded++)];
        // A null image means this shared picture is not decoded yet; later items of the same
        // picture reuse the first decoding.
        if (picture.image.isNull()) {
            QBuffer buffer(&picture.png);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, "png");
            picture.image = readCheckedPicture(reader);
            if (picture.image.isNull())
                failAt(picture.line, QStringLiteral("图片数据无法解码"));
            // Every decoded picture is converted to ARGB32, whatever its PNG format.
            picture.image.convertTo(QImage::Format_ARGB32);
        }
        // Items of one picture share this QImage, and with it one cache key, which lets the writer
        // encode the picture once.
        item.image = picture.image;
    }
}

QString ItemXmlReader::elementText()
{
    // ErrorOnUnexpectedElement makes a child element inside the text an error, which xmlFault
    // reports as such.
    const QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (m_xml.hasError())
        fail(xmlFault());
    return text;
}

void ItemXmlWriter::write(const TemplateItem& item)
{
    m_xml.writeStartElement(kKinds[int(item.kind)].name);
    m_xml.writeAttribute(QStringLiteral("x"), QString::number(item.rect.x()));
    m_xml.writeAttribute(QStringLiteral("y"), QString::number(item.rect.y()));
    m_xml.writeAttribute(QStringLiteral("w"), QString::number(item.rect.width()));
    m_xml.writeAttribute(QStringLiteral("h"), QString::number(item.rect.height()));
    switch (item.kind) {
    case TemplateItem::Kind::Text:
        if (item.fontFamily != kDefaults.fontFamily)
            m_xml.writeAttribute(QStringLiteral("font"), item.fontFamily);
        // An exact comparison with the default; 12 significant digits keep sizes such as 10.5 as
        // written.
        if (item.fontPoints != kDefaults.fontPoints)
            m_xml.writeAttribute(QStringLiteral("size"), QString::number(item.fontPoints, 'g', 12));
        if (item.bold)
            m_xml.writeAttribute(QStringLiteral("bold"), QStringLiteral("yes"));
        // Left and middle are the reader's defaults and are left out; any other alignment is
        // written by its name.
        if (!(item.alignment & Qt::AlignLeft))
            m_xml.writeAttribute(QStringLiteral("align"), alignmentName(item.alignment, kHorizontal));
        if (!(item.alignment & Qt::AlignVCenter))
            m_xml.writeAttribute(QStringLiteral("valign"), alignmentName(item.alignment, kVertical));
        break;
    case TemplateItem::Kind::Line:
    case TemplateItem::Kind::Rect:
        if (item.lineWidth != kDefaults.lineWidth)
            m_xml.writeAttribute(QStringLiteral("pen"), QString::number(item.lineWidth));
        break;
    case TemplateItem::Kind::Image: break;
    }
    // Printable is the reader's default, so only print="no" is written.
    if (!item.printable)
        m_xml.writeAttribute(QStringLiteral("print"), QStringLiteral("no"));
    if (item.kind == TemplateItem::Kind::Text) {
        m_xml.writeCharacters(item.text);
    } else if (item.kind == TemplateItem::Kind::Image) {
        m_xml.writeCharacters(pictureText(item.image));
    }
    m_xml.writeEndElement();
}

QString ItemXmlWriter::pictureText(const QImage& image)
{
    // Keyed by cacheKey, so copies of one QImage are encoded once; a separate image with the same
    // pixels gets its own PNG text.
    auto known = m_pictures.find(image.cacheKey());
    if (known == m_pictures.end()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        known = m_pictures.insert(image.cacheKey(), QString::fromLatin1(png.toBase64()));
    }
    return *known;
}
