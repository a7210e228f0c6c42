#pragma once

#include <QByteArray>
#include <QString>

// Pinyin initials of GBK text (code page 936), for finding payer units by the initials of their
// names: 中国工商银行 gives zggsyh. Chinese characters give the first letter of their syllable,
// ASCII letters, digits and a few signs pass, full-width letters and digits, Greek letters and
// numbered signs give an ASCII form, everything else gives nothing.

// The initials of a text, taken character by character from its GBK bytes.
QString GetPinyinInitials(const QString& text);
QByteArray GetPinyinInitials(const QByteArray& gbkText);

// The first character of GetCharPinyin, or nothing.
QByteArray GetCharInitial(const char* p, int length);

// The reading of the character at p, one or two bytes long: a syllable, a digit text, a
// transliteration or the character itself; empty when it has none.
QByteArray GetCharPinyin(const char* p, int length);

// True for the bytes that begin a two-byte GBK character (0x81 and above).
bool IsGbkLeadByte(unsigned char byte);
