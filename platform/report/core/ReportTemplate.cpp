#include "ReportTemplate.h"

#include "FileReplacement.h"
#include "ItemXml.h"

#include <QBuffer>
#include <QFile>
#include <QXmlStreamWriter>

// The file is XML: the page size in 0.1 mm and the page's items as ItemXml.h describes them.
//   <template width="2100" height="1400">
//     <text x="200" y="150" w="800" h="120" size="14">NO. [xh]</text>
//     ...
//   </template>

namespace {

const QString kRoot = QStringLiteral("template");
// A template of the form is some hundred items and a scanned page; beyond these it is taken for
// damaged rather than read into gigabytes.
constexpr ItemXmlReader::Bounds kTemplateBounds{64 * 1024 * 1024, 100'000};

// Reads one template file; the first fault ends it with the file and the line. Pictures are
// decoded only once the whole file has been read and their sizes have passed.
class TemplateReader : public ItemXmlReader
{
public:
    // What the reader reads: a template file, or a template about to be written, which must open
    // again once it is saved.
    enum class Source { File, Written };

    TemplateReader(const QString& fileName, QIODevice& device, Source source = Source::File)
        : ItemXmlReader(device, QStringLiteral("模板"), kTemplateBounds), m_fileName(fileName), m_source(source)
    {
    }

    ReportTemplate read()
    {
        checkFileSize();
        ReportTemplate report;
        if (!m_xml.readNextStartElement() || m_xml.name() != kRoot)
            fail(QStringLiteral("文件不以 <%1> 开头").arg(kRoot));
        report.pageSize = pageSize();
        while (m_xml.readNextStartElement())
            report.items.append(item(report.pageSize));
        if (m_xml.hasError())
            fail(xmlFault());
        // The pictures of a template about to be written were just encoded from their images.
        if (m_source == Source::File)
            decodePictures(report.items);
        return report;
    }

private:
    [[noreturn]] void failAt(qint64 line, const QString& what) const override
    {
        if (m_source == Source::Written)
            throw ETemplateError(QStringLiteral("报表模板 %1 不能保存：%2").arg(m_fileName, what));
        throw ETemplateError(QStringLiteral("报表模板 %1 已损坏（第 %2 行）：%3").arg(m_fileName).arg(line).arg(what));
    }

    const QString& m_fileName;
    Source m_source;
};

}

QString kindName(TemplateItem::Kind kind)
{
    switch (kind) {
    case TemplateItem::Kind::Text: return QStringLiteral("文本");
    case TemplateItem::Kind::Line: return QStringLiteral("直线");
    case TemplateItem::Kind::Rect: return QStringLiteral("矩形");
    case TemplateItem::Kind::Image: return QStringLiteral("图片");
    }
    return {};
}

QString itemName(const TemplateItem& item)
{
    constexpr qsizetype longest = 20; // characters of a text that a message shows
    if (item.kind == TemplateItem::Kind::Text)
        return QStringLiteral("%1“%2”").arg(kindName(item.kind), item.text.size() > longest
                                                                    ? item.text.left(longest) + QStringLiteral("…")
                                                                    : item.text);
    return QStringLiteral("%1（左 %2，上 %3）").arg(kindName(item.kind)).arg(item.rect.x()).arg(item.rect.y());
}

int farthestItemPosition(int pageLength)
{
    // The box reaches five pages beyond the page's middle.
    return pageLength / 2 + 5 * pageLength;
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
    ItemXmlWriter items(xml);
    for (const TemplateItem& item : report.items)
        items.write(item);
    xml.writeEndElement();
    xml.writeEndDocument();

    // A template that the reader would refuse (an item far off the page, pictures beyond the
    // budget) is not written: the file saved must open again.
    QBuffer written(&text);
    written.open(QIODevice::ReadOnly);
    TemplateReader(fileName, written, TemplateReader::Source::Written).read();
    writeWholeFile(fileName, text);
}
