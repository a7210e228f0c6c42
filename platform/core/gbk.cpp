#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <vector>

namespace gbk {

namespace {

constexpr char16_t kKeptByteBase = 0xDC00;

// The GBK bytes of one character that is no surrogate, as (length << 16) | bytes. The converter
// is asked once per character and the answer kept: opening and running the converter costs far
// more than a lookup, and GBK converts every character on its own.
quint32 characterCode(char16_t c)
{
    thread_local std::vector<quint32> known(0x10000, 0);
    quint32& code = known[c];
    if (code == 0) {
        QStringEncoder encoder("GBK");
        const QByteArray bytes = encoder(QStringView(&c, 1));
        code = bytes.size() == 2 ? (2u << 16) | (quint8(bytes[0]) << 8) | quint8(bytes[1]) : (1u << 16) | quint8(bytes.isEmpty() ? '?' : bytes[0]);
    }
    return code;
}

QByteArray encodeText(QStringView text)
{
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); })) {
        QStringEncoder encoder("GBK");
        return encoder(text);
    }
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            bytes += char(c.unicode());
            continue;
        }
        const quint32 code = characterCode(c.unicode());
        if (code >> 16 == 2)
            bytes += char(code >> 8);
        bytes += char(code);
    }
    return bytes;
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
    return runStart == 0 ? encodeText(text) : bytes + encodeText(QStringView(text).sliced(runStart));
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
