#pragma once

#include <QByteArray>
#include <QString>

// Texts in the Chinese ANSI code page (GBK, code page 936), where files and byte-exact output need it.
namespace gbk {

QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);

// The longest start of bytes that holds at most maxBytes bytes and splits no two-byte character.
QByteArray cutToWholeCharacters(const QByteArray& bytes, int maxBytes);

}
