#pragma once

#include <QByteArray>
#include <QString>

// Texts in the Chinese ANSI code page (GBK, code page 936), where files and byte-exact output need it.
namespace gbk {

// What decoding makes of bytes that form no GBK character.
enum class InvalidBytes {
    Replace, // U+FFFD, for texts that are shown
    Keep,    // each byte b as the code U+DC00 + b, which encode() turns back into b: for texts carried along
};

// A code U+DC80..U+DCFF that follows no high surrogate is the byte it keeps (see InvalidBytes::Keep).
QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes, InvalidBytes invalid = InvalidBytes::Replace);

// The longest start of bytes that holds at most maxBytes bytes and splits no two-byte character.
QByteArray cutToWholeCharacters(const QByteArray& bytes, int maxBytes);

}
