#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace gbk {

QByteArray encode(const QString& text)
{
    QStringEncoder encoder("GBK");
    return encoder(text);
}

QString decode(const QByteArray& bytes)
{
    QStringDecoder decoder("GBK");
    return decoder(bytes);
}

QByteArray cutToWholeCharacters(const QByteArray& bytes, int maxBytes)
{
    if (bytes.size() <= maxBytes)
        return bytes;
    int end = 0;
    for (int i = 0; i < bytes.size();) {
        const int length = (static_cast<unsigned char>(bytes[i]) >= 0x81 && i + 1 < bytes.size()) ? 2 : 1;
        if (i + length > maxBytes)
            break;
        i += length;
        end = i;
    }
    return bytes.left(end);
}

}
