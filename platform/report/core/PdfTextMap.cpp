#include "PdfTextMap.h"

#include "fonts.h"

#include <QHash>
#include <QRawFont>
#include <QRegularExpression>

namespace {

// The radicals of the Song-style face drawn with the glyph of an ideograph, each with that ideograph:
// the Kangxi radicals and the CJK radicals supplement against the unified ideographs.
const QHash<char16_t, char16_t>& radicalIdeographs()
{
    static const QHash<char16_t, char16_t> table = [] {
        QHash<char16_t, char16_t> result;
        const QRawFont font = QRawFont::fromFont(songFont(32));
        QString ideographs;
        for (char16_t c = 0x4E00; c <= 0x9FFF; ++c)
            ideographs += QChar(c);
        QHash<quint32, char16_t> ideographOfGlyph;
        const QList<quint32> glyphs = font.glyphIndexesForString(ideographs);
        for (qsizetype i = glyphs.size() - 1; i >= 0; --i)
            if (glyphs[i] != 0)
                ideographOfGlyph.insert(glyphs[i], ideographs[i].unicode()); // the lowest ideograph wins
        QString radicals;
        for (char16_t c = 0x2E80; c <= 0x2FDF; ++c)
            radicals += QChar(c);
        const QList<quint32> radicalGlyphs = font.glyphIndexesForString(radicals);
        for (qsizetype i = 0; i < radicalGlyphs.size(); ++i) {
            const auto ideograph = ideographOfGlyph.constFind(radicalGlyphs[i]);
            if (radicalGlyphs[i] != 0 && ideograph != ideographOfGlyph.constEnd())
                result.insert(radicals[i].unicode(), *ideograph);
        }
        return result;
    }();
    return table;
}

// Mends the characters of the map's lines between the markers: in each line the first `codes`
// tokens are glyph codes, the others characters. A range "<first> <last> <character>" stands for
// consecutive characters and is mended only where it holds one glyph.
void mendSections(QByteArray& pdf, const QByteArray& begin, const QByteArray& end, int codes)
{
    static const QRegularExpression token(QStringLiteral("<([0-9A-Fa-f]{4})>"));
    const QHash<char16_t, char16_t>& radicals = radicalIdeographs();
    for (qsizetype from = pdf.indexOf(begin); from >= 0; from = pdf.indexOf(begin, from)) {
        const qsizetype to = pdf.indexOf(end, from);
        if (to < 0)
            return;
        qsizetype lineStart = from + begin.size();
        while (lineStart < to) {
            qsizetype lineEnd = pdf.indexOf('\n', lineStart);
            if (lineEnd < 0 || lineEnd > to)
                lineEnd = to;
            const QString line = QString::fromLatin1(pdf.mid(lineStart, lineEnd - lineStart));
            QList<QRegularExpressionMatch> tokens;
            for (const QRegularExpressionMatch& match : token.globalMatch(line))
                tokens << match;
            const bool severalConsecutive = codes == 2 && !line.contains(QLatin1Char('[')) && tokens.size() == 3
                                            && tokens[0].captured(1) != tokens[1].captured(1);
            for (qsizetype i = codes; i < tokens.size() && !severalConsecutive; ++i) {
                const auto ideograph = radicals.constFind(char16_t(tokens[i].captured(1).toUInt(nullptr, 16)));
                if (ideograph != radicals.constEnd())
                    pdf.replace(lineStart + tokens[i].capturedStart(1), 4,
                                QByteArray::number(*ideograph, 16).toUpper().rightJustified(4, '0'));
            }
            lineStart = lineEnd + 1;
        }
        from = to;
    }
}

}

QByteArray mendPdfTextMaps(QByteArray pdf)
{
    mendSections(pdf, "beginbfrange", "endbfrange", 2);
    mendSections(pdf, "beginbfchar", "endbfchar", 1);
    return pdf;
}
