#include "Amounts.h"

#include "errors.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// The value of an ASCII digit, or -1 for any other character (full-width digits included).
int asciiDigit(QChar character)
{
    return character >= u'0' && character <= u'9' ? character.unicode() - u'0' : -1;
}

// The unit written after a non-zero digit of the integer part, for any place. The units of a
// 万 group repeat in every group of four places: 元/万/亿 at its start, then 拾, 佰, 仟. Group
// starts alternate between 万 (places 4, 12, 20, ...) and 亿 (places 8, 16, 24, ...); a long
// amount is read as its number of 亿 followed by 亿, so 10^12 is 壹万亿 and 10^16 壹亿亿.
QString integerPlaceUnit(int place)
{
    static const QString inGroup[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    if (place % 4 != 0)
        return inGroup[place % 4];
    if (place == 0)
        return QStringLiteral("元");
    return place % 8 == 4 ? QStringLiteral("万") : QStringLiteral("亿");
}

// What a zero digit writes at its place: 元 in the units place; 万 at a 万 group start unless the
// whole group is zero under a 亿 digit (the words then end with 亿); 亿 at every 亿 group start
// below a non-zero digit, so that 10^9 is 壹拾亿, not 壹拾万. Any other zero writes nothing.
QString unitAfterZero(int place, const QString& written)
{
    if (place == 0)
        return QStringLiteral("元");
    if (place % 8 == 4)
        return written.endsWith(QStringLiteral("亿")) ? QString() : QStringLiteral("万");
    if (place % 8 == 0 && !written.isEmpty())
        return QStringLiteral("亿");
    return {};
}

QString decimalPlaceUnit(int position)
{
    if (position == 1)
        return QStringLiteral("角");
    return position == 2 ? QStringLiteral("分") : QString();
}

// The words of a plain amount: digits without leading zeros, at most one point, decimal digits.
// A run of zeros writes one 零 before the next non-zero digit, never before a 角 digit.
QString plainAmountToCapitals(const QString& amount)
{
    const qsizetype point = amount.indexOf(u'.');
    const QString integerPart = point < 0 ? amount : amount.left(point);
    const QString decimalPart = point < 0 ? QString() : amount.mid(point + 1);
    const QString zeroMarker = QStringLiteral("零");
    QString words;
    bool zeroPending = false;
    for (qsizetype i = 0; i < integerPart.size(); ++i) {
        const int place = static_cast<int>(integerPart.size() - 1 - i);
        if (integerPart[i] == u'0') {
            zeroPending = true;
            words += unitAfterZero(place, words);
            continue;
        }
        if (zeroPending)
            words += zeroMarker;
        words += DigitToCapital(integerPart[i]) + integerPlaceUnit(place);
        zeroPending = false;
    }
    for (qsizetype j = 1; j <= decimalPart.size(); ++j) {
        if (decimalPart[j - 1] == u'0') {
            zeroPending = true;
            continue;
        }
        if (zeroPending && j != 1)
            words += zeroMarker;
        words += DigitToCapital(decimalPart[j - 1]) + decimalPlaceUnit(static_cast<int>(j));
        zeroPending = false;
    }
    return words.contains(QStringLiteral("分")) ? words : words + QStringLiteral("整");
}

// The mantissa of an exponent form with its point moved by the exponent: "1.5" and -6 give
// "0.0000015", "1" and 20 give 1 followed by twenty zeros.
QString withoutExponent(const QString& mantissa, int exponent)
{
    const qsizetype point = mantissa.indexOf(u'.');
    const QString digits = QString(mantissa).remove(u'.');
    const qsizetype integerDigits = (point < 0 ? mantissa.size() : point) + exponent;
    if (integerDigits <= 0)
        return QStringLiteral("0.") + QString(-integerDigits, u'0') + digits;
    if (integerDigits >= digits.size())
        return digits + QString(integerDigits - digits.size(), u'0');
    return digits.left(integerDigits) + u'.' + digits.mid(integerDigits);
}

QString withoutLeadingZeros(const QString& amount)
{
    const qsizetype point = amount.indexOf(u'.');
    const qsizetype integerDigits = point < 0 ? amount.size() : point;
    qsizetype start = 0;
    while (start < integerDigits - 1 && amount[start] == u'0')
        ++start;
    return amount.mid(start);
}

}

// Besides the plain decimal texts of the entry page, an amount may carry a leading minus sign,
// written as 负 before the words of the absolute value (not for a zero amount), and an exponent
// of the general number form ("1.5E-6", "1E20"), first written out in plain fixed notation.
// Leading zeros write nothing. A text that is no number at all ("NAN", "INF", "") gives no words
// rather than wrong ones.
QString AmountToCapitals(const QString& amount)
{
    static const QRegularExpression numberForm(QStringLiteral("^(-?)([0-9]+(?:\\.[0-9]*)?)(?:[Ee]([+-]?[0-9]{1,3}))?$"));
    const QRegularExpressionMatch match = numberForm.match(amount);
    if (!match.hasMatch())
        return {};
    const QString exponent = match.captured(3);
    const QString plain =
        withoutLeadingZeros(exponent.isEmpty() ? match.captured(2) : withoutExponent(match.captured(2), exponent.toInt()));
    const bool zero = std::all_of(plain.cbegin(), plain.cend(), [](QChar c) { return c == u'0' || c == u'.'; });
    const bool negative = !match.captured(1).isEmpty() && !zero;
    return (negative ? QStringLiteral("负") : QString()) + plainAmountToCapitals(plain);
}

QString DigitToCapital(QChar digit)
{
    static const QString numerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    const int value = asciiDigit(digit);
    return value < 0 ? QString() : QString(numerals[value]);
}

QString PlaceUnit(QChar place)
{
    const int value = asciiDigit(place);
    return value < 0 ? QString() : integerPlaceUnit(value);
}

QString DecimalPlaceUnit(QChar position)
{
    const int value = asciiDigit(position);
    return value < 0 ? QString() : decimalPlaceUnit(value);
}

// The product is formed and rounded in long double (half to even, the default rounding mode). Its
// 64-bit mantissa holds a double times 100 exactly, so a tie is a tie of the double's exact value.
double RoundToDecimals(int digits, double value)
{
    long double factor = 1;
    for (int i = 0; i < digits; ++i)
        factor *= 10;
    const long double rounded = std::rint(static_cast<long double>(value) * factor);
    constexpr long double int64Limit = 0x1p63L;
    if (std::isnan(rounded) || rounded < -int64Limit || rounded >= int64Limit)
        throw EInvalidOp();
    const auto units = static_cast<qint64>(rounded);
    return static_cast<double>(units / factor);
}

long double RoundToFen(long double value)
{
    constexpr long double noFractionInADouble = 0x1p52L;
    if (!(std::fabs(value) < noFractionInADouble))
        return value;
    return RoundToDecimals(2, double(value));
}
