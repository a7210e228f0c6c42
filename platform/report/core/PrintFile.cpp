/*
 * Writes prepared pages as XML and reads them back through a subclass of ItemXmlReader. The XML
 * has a root carrying the version and page count, then one page element per page with its size and
 * its items. Writing checks the page and item limits before building the text and the byte limit
 * after it, then hands the whole text to writeWholeFile. Reading checks the root, the version and
 * the declared page count, collects every page, and only then builds ReportPages.
 */
#include "PrintFile.h"

#include "FileReplacement.h"
#include "ItemXml.h"

#include <QFile>
#include <QXmlStreamWriter>
#include <numeric>

namespace {

const QString kRoot = QStringLiteral("qrp");
const QString kPage = QStringLiteral("page");
constexpr int kVersion = 1;
constexpr int kPrintFilePages = 10'000;
constexpr qint64 kPrintFileItems = 2'000'000;
// 256 × 1024 × 1024 is 268,435,456 bytes.
constexpr qint64 kPrintFileBytes = 256 * 1024 * 1024;

// Reads one print file: the root with its version and page count, then page after page; the first
// fault ends it with the file and the line. Pictures are decoded only once the whole file has been
// read and their sizes have passed.
class PrintFileReader : public ItemXmlReader
{
public:
    PrintFileReader(const QString& fileName, QIODevice& device)
        : ItemXmlReader(device, QStringLiteral("打印文件"), {kPrintFileBytes, kPrintFileItems}), m_fileName(fileName)
    {
    }

    QList<ReportPage> read()
    {
        checkFileSize();
        if (!m_xml.readNextStartElement() || m_xml.name() != kRoot)
            throw EPrintFileError(QStringLiteral("%1 不是打印文件。").arg(m_fileName));
        checkAttributes({QStringLiteral("version"), QStringLiteral("pages")});
        // The version is compared as text, so "01" or "1.0" is refused even though it reads as 1.
        if (const QString version = m_xml.attributes().value(QStringLiteral("version")).toString();
            version != QString::number(kVersion))
            throw EPrintFileError(QStringLiteral("打印文件 %1 的版本“%2”不是本程序能打开的版本（%3）。")
                                      .arg(m_fileName, version).arg(kVersion));
        const int count = number(QStringLiteral("pages"), 1);
        // The count is checked before the reserve below, so a header that claims a huge count
        // cannot allocate for it.
        if (count > kPrintFilePages)
            fail(QStringLiteral("页数 %1 超过 %2 页").arg(count).arg(kPrintFilePages));

        QList<PageRead> read;
        read.reserve(count);
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != kPage)
                fail(QStringLiteral("<%1> 不是打印文件的页面").arg(m_xml.name()));
            // A surplus page fails where it begins, before it is read.
            if (read.size() == count)
                fail(QStringLiteral("页面多于文件开头所说的 %1 页").arg(count));
            read.append(page());
        }
        // readNextStartElement returns false both at the root's end and on an XML error; hasError
        // tells the two apart.
        if (m_xml.hasError())
            fail(xmlFault());
        if (read.size() != count)
            fail(QStringLiteral("文件开头说有 %1 页，只有 %2 页").arg(count).arg(read.size()));
        QList<ReportPage> pages;
        pages.reserve(count);
        // Decoding waits until every page has been read and the page count matched.
        for (PageRead& page : read) {
            decodePictures(page.items);
            pages.append(ReportPage(page.size, std::move(page.items)));
        }
        return pages;
    }

private:
    // Every fault the base reader raises ends here, as EPrintFileError naming the file and the
    // line.
    [[noreturn]] void failAt(qint64 line, const QString& what) const override
    {
        throw EPrintFileError(QStringLiteral("打印文件 %1 已损坏（第 %2 行）：%3").arg(m_fileName).arg(line).arg(what));
    }

    // A page as read, its pictures not yet decoded.
    struct PageRead
    {
        QSize size;
        QList<TemplateItem> items;
    };

    PageRead page()
    {
        PageRead page{pageSize(), {}};
        while (m_xml.readNextStartElement())
            page.items.append(item(page.size));
        return page;
    }

    // Only a reference is kept, so the name must outlive the reader; readPrintFile's parameter
    // outlives its temporary reader.
    const QString& m_fileName;
};

}

void writePrintFile(const QString& fileName, const QList<ReportPage>& pages)
{
    if (pages.isEmpty())
        throw EPrintFileError(QStringLiteral("没有页面，不能保存打印文件。"));
    if (pages.size() > kPrintFilePages)
        throw EPrintFileError(QStringLiteral("打印文件最多保存 %1 页，这里有 %2 页。").arg(kPrintFilePages).arg(pages.size()));
    // The item count is summed in 64 bits.
    const qint64 items = std::accumulate(pages.cbegin(), pages.cend(), qint64(0),
                                         [](qint64 sum, const ReportPage& page) { return sum + page.count(); });
    if (items > kPrintFileItems)
        throw EPrintFileError(QStringLiteral("打印文件最多保存 %1 个项目，这里有 %2 个。").arg(kPrintFileItems).arg(items));
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(kRoot);
    xml.writeAttribute(QStringLiteral("version"), QString::number(kVersion));
    xml.writeAttribute(QStringLiteral("pages"), QString::number(pages.size()));
    ItemXmlWriter itemWriter(xml);
    for (const ReportPage& page : pages) {
        xml.writeStartElement(kPage);
        xml.writeAttribute(QStringLiteral("width"), QString::number(page.size().width()));
        xml.writeAttribute(QStringLiteral("height"), QString::number(page.size().height()));
        for (qsizetype index = 0; index < page.count(); ++index)
            itemWriter.write(page.item(index));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // The size is checked on the finished text, before anything is written, so an oversized file
    // never replaces an existing one.
    if (text.size() > kPrintFileBytes)
        throw EPrintFileError(QStringLiteral("打印文件 %1 超过 %2 MB，不能保存。").arg(fileName).arg(kPrintFileBytes >> 20));
    writeWholeFile(fileName, text);
}

QList<ReportPage> readPrintFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw fileError(QStringLiteral("open"), file);
    // The reader is a temporary that lives only for this read.
    return PrintFileReader(fileName, file).read();
}
