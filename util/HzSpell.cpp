#include "HzSpell.h"

#include "HzSpellTable.h"
#include "gbk.h"

#include <array>
#include <string_view>

namespace {

constexpr unsigned char kLastByte = 0xFF; // neither a lead nor a trail byte of any table

// The one-byte characters that pass unchanged besides ASCII letters and digits.
constexpr std::string_view kPassingSigns = "!\"#$%&()*+-.:<>?@[]^";

// Row 0xA2: runs of numbered signs, each counting from 1 at its first trail byte.
struct NumberedRun
{
    unsigned char firstTrail;
    unsigned char lastTrail;
};
constexpr std::array<NumberedRun, 6> kNumberedRuns{{
    {0xA1, 0xAA}, // small Roman numerals 1-10
    {0xB1, 0xC4}, // numbers with a full stop 1-20
    {0xC5, 0xD8}, // numbers in parentheses 1-20
    {0xD9, 0xE2}, // circled numbers 1-10
    {0xE5, 0xEE}, // parenthesised ideographs 1-10
    {0xF1, 0xFC}, // Roman numerals 1-12
}};

// Row 0xA6: capitals from 0xA1 and small letters from 0xC1, in alphabet order.
constexpr std::array<std::string_view, 24> kGreekLetters{
    "a", "b", "g", "d", "e", "z", "e", "th", "i", "k", "l", "m",
    "n", "x", "o", "p", "r", "s", "t", "u", "ph", "kh", "ps", "o"};
constexpr unsigned char kFirstGreekCapital = 0xA1;
constexpr unsigned char kFirstGreekSmall = 0xC1;

QByteArray bytesOf(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

bool isAsciiLetterOrDigit(unsigned char byte)
{
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

bool isPassingByte(unsigned char byte)
{
    return isAsciiLetterOrDigit(byte) || kPassingSigns.find(char(byte)) != std::string_view::npos;
}

QByteArray numberedSign(unsigned char trail)
{
    for (const NumberedRun& run : kNumberedRuns) {
        if (trail >= run.firstTrail && trail <= run.lastTrail)
            return QByteArray::number(trail - run.firstTrail + 1);
    }
    return {};
}

// Row 0xA3 holds the full-width forms of ASCII at trail = ASCII + 0x80; only ( ) [ ], letters and
// digits pass.
QByteArray fullWidthAscii(unsigned char trail)
{
    const unsigned char ascii = trail - 0x80;
    const bool passes =
        isAsciiLetterOrDigit(ascii) || ascii == '(' || ascii == ')' || ascii == '[' || ascii == ']';
    return passes ? QByteArray(1, char(ascii)) : QByteArray();
}

QByteArray greekLetter(unsigned char trail)
{
    for (unsigned char first : {kFirstGreekCapital, kFirstGreekSmall}) {
        const int letter = trail - first;
        if (letter >= 0 && letter < int(kGreekLetters.size()))
            return bytesOf(kGreekLetters[letter]);
    }
    return {};
}

QByteArray hanziSyllable(unsigned char lead, unsigned char trail)
{
    const int index =
        (lead - hzspell::kFirstLeadByte) * hzspell::kTrailByteCount + (trail - hzspell::kFirstTrailByte);
    const int code = hzspell::pinyinCodes[index];
    return code == 0 ? QByteArray() : bytesOf(hzspell::pinyinSyllables[code - 1]);
}

QByteArray twoByteReading(unsigned char lead, unsigned char trail)
{
    if (lead == kLastByte || trail == kLastByte)
        return {};
    switch (lead) {
    case 0xA2:
        return numberedSign(trail);
    case 0xA3:
        return fullWidthAscii(trail);
    case 0xA6:
        return greekLetter(trail);
    default:
        return hanziSyllable(lead, trail);
    }
}

}

QString GetPinyinInitials(const QString& text)
{
    return QString::fromLatin1(GetPinyinInitials(gbk::encode(text)));
}

QByteArray GetPinyinInitials(const QByteArray& gbkText)
{
    QByteArray initials;
    const char* p = gbkText.constData();
    const char* const end = p + gbkText.size();
    while (p < end) {
        const int length = (IsGbkLeadByte(static_cast<unsigned char>(*p)) && p + 1 < end) ? 2 : 1;
        initials += GetCharInitial(p, length);
        p += length;
    }
    return initials;
}

QByteArray GetCharInitial(const char* p, int length)
{
    return GetCharPinyin(p, length).left(1);
}

QByteArray GetCharPinyin(const char* p, int length)
{
    if (length < 1)
        return {};
    const auto first = static_cast<unsigned char>(p[0]);
    if (length >= 2 && IsGbkLeadByte(first) && static_cast<unsigned char>(p[1]) >= hzspell::kFirstTrailByte)
        return twoByteReading(first, static_cast<unsigned char>(p[1]));
    return isPassingByte(first) ? QByteArray(1, char(first)) : QByteArray();
}

bool IsGbkLeadByte(unsigned char byte)
{
    return byte >= hzspell::kFirstLeadByte;
}
