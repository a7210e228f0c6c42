#pragma once

#include "ReportTemplate.h"

#include <QHash>
#include <QXmlStreamReader>
#include <optional>

class QXmlStreamWriter;

// The items of a page as XML elements, shared by the template file and the print file:
//   <text x= y= w= h= font="宋体" size="10.5" bold="yes" align="left|center|right"
//         valign="top|middle|bottom" print="no">NO. [xh]</text>
//   <line x= y= w= h= pen="3"/>                  from (x, y) to (x + w, y + h)
//   <rect x= y= w= h= pen="3"/>
//   <image x= y= w= h= print="no">PNG, base64</image>
// Positions and sizes in 0.1 mm; attributes left out take the defaults of TemplateItem. A picture
// that many items show (the same image on every page of a batch) is encoded once.
class ItemXmlWriter
{
public:
    explicit ItemXmlWriter(QXmlStreamWriter& xml) : m_xml(xml) {}
    void write(const TemplateItem& item);

private:
    QString pictureText(const QImage& image);

    QXmlStreamWriter& m_xml;
    QHash<qint64, QString> m_pictures; // base64 PNG by the image's cache key, which copies share
};

// Reads pages and their items from XML, element by element, within the bounds that keep a damaged
// file from costing gigabytes or leading the painter into numbers it cannot hold: a file of at most
// so many bytes and items, as its reader says, pages between 10 mm and 2 m, items that meet the box
// of ten pages around their page, pictures of at most 100 megapixels together, measured from their
// PNG headers before any is decoded. A picture that many items show is counted and decoded once,
// and its items share the image. The first fault ends the reading through failAt, which a file's
// reader makes into its own error.
class ItemXmlReader
{
public:
    // How large a file its reader takes.
    struct Bounds
    {
        qint64 bytes;
        qint64 items;
    };

    // The owner names what the items belong to in the fault of an unknown element ("模板").
    ItemXmlReader(QIODevice& device, QString owner, Bounds bounds)
        : m_xml(&device), m_owner(std::move(owner)), m_bounds(bounds)
    {
    }
    virtual ~ItemXmlReader() = default;

protected:
    [[noreturn]] virtual void failAt(qint64 line, const QString& what) const = 0;
    [[noreturn]] void fail(const QString& what) const
    {
        failAt(m_xml.lineNumber(), what);
        Q_UNREACHABLE(); // a virtual's [[noreturn]] does not carry over to the compiler's check here
    }
    // The fault of the XML itself, once the reader has stopped on one.
    QString xmlFault() const;
    // Fails at line 1, before anything is parsed, when the file has more bytes than its bounds.
    void checkFileSize() const;

    // Fails unless every attribute of the current element is one of these.
    void checkAttributes(const QStringList& known);
    // A whole number of at least the minimum; a missing attribute gives the default.
    int number(const QString& name, int minimum, std::optional<int> defaultValue = std::nullopt);
    // The page size of the current element's attributes "width" and "height", its only ones.
    QSize pageSize();
    // The item of the current element on a page of the size; its picture is decoded later.
    TemplateItem item(const QSize& page);
    // The pictures of the image items, decoded in the order they were read: call it with every
    // item read, in that order, once the whole file has been read.
    void decodePictures(QList<TemplateItem>& items);

    QXmlStreamReader m_xml;

private:
    // A picture read from the file: its PNG bytes and the line of its first element, then, once
    // decoded, its image.
    struct Picture
    {
        QByteArray png;
        qint64 line;
        QImage image;
    };

    QString attribute(const QString& name) const { return m_xml.attributes().value(name).toString(); }
    int pageLength(const QString& name, const QString& caption);
    bool yesNo(const QString& name, bool defaultValue);
    Qt::Alignment alignment(const QString& name, bool horizontal, Qt::Alignment defaultValue);
    QRect box(bool isLine);
    void readText(TemplateItem& item);
    void readPicture();
    QString elementText();

    QString m_owner;
    Bounds m_bounds;
    qint64 m_items = 0;
    qint64 m_pixels = 0;
    QList<Picture> m_pictures;                    // each picture once, in the order first read
    QHash<QByteArray, qsizetype> m_pictureOfPng;  // where the picture of these PNG bytes is kept
    QList<qsizetype> m_itemPictures;              // the picture of each image item, in reading order
    qsizetype m_decoded = 0;
};
