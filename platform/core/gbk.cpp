#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace gbk {

namespace {

constexpr char16_t kKeptByteBase = 0xDC00;

QByteArray encodeText(QStringView text)
{
    QStringEncoder encoder("GBK");
    return encoder(text);
}

QString decodeText(QByteArrayView bytes)
{
    QStringDecoder decoder("GBK");
    return decoder(bytes);
}

// The bytes of the character that starts at the position: two for a lead byte with one after it.
qsizetype characterLength(const QByteArray& bytes, qsizetype at)
{
    return static_cast<unsigned char>(bytes[at]) >= 0x81 && at + 1 < bytes.size() ? 2 : 1;
}

// A code that keeps a byte: U+DC80..U+DCFF and no half of a surrogate pair.
bool isKeptByte(const QString& text, qsizetype at)
{
    const char16_t code = text[at].unicode();
    return code >= kKeptByteBase + 0x80 && code <= kKeptByteBase + 0xFF && !(at > 0 && text[at - 1].isHighSurrogate());
}

// Character by character: a one- or two-byte character that encodes back to its own bytes is decoded,
// any other byte is kept.
QString decodeKeepingBytes(const QByteArray& bytes)
{
    QString text;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = characterLength(bytes, at);
        const QByteArrayView character = QByteArrayView(bytes).sliced(at, length);
        const QString decoded = decodeText(character);
        if (encodeText(decoded) == character) {
            text += decoded;
            at += length;
        } else {
            text += QChar(kKeptByteBase + static_cast<unsigned char>(bytes[at]));
            ++at;
        }
    }
    return text;
}

}

QByteArray encode(const QString& text)
{
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (isKeptByte(text, at)) {
            bytes += encodeText(QStringView(text).sliced(runStart, at - runStart));
            bytes += static_cast<char>(text[at].unicode() - kKeptByteBase);
            runStart = at + 1;
        }
    }
    return bytes + encodeText(QStringView(text).sliced(runStart));
}

QString decode(const QByteArray& bytes, InvalidBytes invalid)
{
    QString text = decodeText(bytes);
    if (invalid == InvalidBytes::Keep && encodeText(text) != bytes)
        text = decodeKeepingBytes(bytes);
    return text;
}

QByteArray cutToWholeCharacters(const QByteArray& bytes, int maxBytes)
{
    if (bytes.size() <= maxBytes)
        return bytes;
    int end = 0;
    for (int i = 0; i < bytes.size();) {
        const int length = int(characterLength(bytes, i));
        if (i + length > maxBytes)
            break;
        i += length;
        end = i;
    }
    return bytes.left(end);
}

}
