#include "rtl.h"

#include "errors.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace rtl {

namespace {

QString g_shortDate = QLocale::system().dateFormat(QLocale::ShortFormat);
QString g_time = QLocale::system().timeFormat(QLocale::LongFormat);

// The decimal digits of a value rounded to a number of significant digits.
struct DecimalDigits
{
    bool negative = false;
    QByteArray digits; // significant digits, first one not zero (unless the value is zero)
    int exponent = 0;  // value = d.ddd... × 10^exponent
};

DecimalDigits decimalDigits(long double value, int significant)
{
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%.*Le", significant - 1, value);
    DecimalDigits result;
    const char* p = buffer;
    if (*p == '-') {
        result.negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.')
            result.digits.append(*p);
    }
    if (*p == 'e')
        result.exponent = std::atoi(p + 1);
    return result;
}

QString conversionError(const QString& text, const char* kind)
{
    return QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(kind));
}

int twoDigitYear(int year)
{
    // Two-digit years fall within fifty years of the current year.
    const int pivot = QDate::currentDate().year() - 50;
    year += pivot / 100 * 100;
    if (year < pivot)
        year += 100;
    return year;
}

bool parseDate(const QString& text, QDate& date)
{
    // The order of year, month and day and the separator come from the short date format.
    const QString format = g_shortDate;
    const qsizetype y = format.indexOf(QLatin1Char('y'), 0, Qt::CaseInsensitive);
    const qsizetype m = format.indexOf(QLatin1Char('M'), 0, Qt::CaseInsensitive);
    const qsizetype d = format.indexOf(QLatin1Char('d'), 0, Qt::CaseInsensitive);
    QChar separator = QLatin1Char('-');
    for (QChar c : format) {
        if (!c.isLetter()) {
            separator = c;
            break;
        }
    }
    const QStringList parts = text.split(separator);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    QList<int> numbers;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 4)
            return false;
        for (QChar c : part)
            if (!c.isDigit() || c.unicode() > 127)
                return false;
        numbers.append(part.toInt());
    }
    int year = QDate::currentDate().year();
    int month = 0;
    int day = 0;
    bool yearGivenShort = false;
    if (numbers.size() == 3) {
        // Sort the three positions to find which number is which.
        QList<std::pair<qsizetype, char>> order{{y, 'y'}, {m, 'm'}, {d, 'd'}};
        std::sort(order.begin(), order.end());
        for (int i = 0; i < 3; ++i) {
            switch (order[i].second) {
            case 'y':
                year = numbers[i];
                yearGivenShort = parts[i].size() <= 2;
                break;
            case 'm': month = numbers[i]; break;
            default: day = numbers[i]; break;
            }
        }
    } else {
        // Month and day alone, in the format's order, in the current year.
        const bool monthFirst = m < d;
        month = numbers[monthFirst ? 0 : 1];
        day = numbers[monthFirst ? 1 : 0];
    }
    if (yearGivenShort)
        year = twoDigitYear(year);
    date = QDate(year, month, day);
    return date.isValid();
}

bool parseTime(const QString& text, QTime& time)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    time = QTime(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return time.isValid();
}

}

void SetDateFormats(const QString& shortDate, const QString& time)
{
    g_shortDate = shortDate;
    g_time = time;
}

QString ShortDateFormat() { return g_shortDate; }
QString TimeFormat() { return g_time; }

int StrToInt(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^ *[+-]?[0-9]+$"));
    bool ok = pattern.match(text).hasMatch();
    long long value = 0;
    if (ok) {
        const QString digits = text.trimmed();
        value = digits.toLongLong(&ok);
        ok = ok && value >= INT32_MIN && value <= INT32_MAX;
    }
    if (!ok)
        throw EConvertError(conversionError(text, "integer value"));
    return static_cast<int>(value);
}

long double StrToFloat(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^ *([+-]?)((?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?) *$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        throw EConvertError(conversionError(text, "floating point value"));
    const QByteArray number = match.captured(2).toLatin1();
    long double value = 0;
    const auto [end, error] = std::from_chars(number.constBegin(), number.constEnd(), value);
    if (error != std::errc() || end != number.constEnd() || !std::isfinite(value))
        throw EConvertError(conversionError(text, "floating point value"));
    return match.captured(1) == QLatin1String("-") ? -value : value;
}

QDateTime StrToDateTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    const QString datePart = blank < 0 ? trimmed : trimmed.left(blank);
    const QString timePart = blank < 0 ? QString() : trimmed.mid(blank + 1).trimmed();
    QDate date;
    QTime time(0, 0);
    if (!parseDate(datePart, date) || (!timePart.isEmpty() && !parseTime(timePart, time)))
        throw EConvertError(conversionError(text, "date and time"));
    return QDateTime(date, time, Qt::UTC);
}

QString FloatToStr(long double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");

    DecimalDigits d = decimalDigits(value, 15);
    while (d.digits.size() > 1 && d.digits.endsWith('0'))
        d.digits.chop(1);
    QByteArray out = d.negative ? "-" : "";
    if (d.exponent >= 15 || d.exponent < -5) {
        out += d.digits.left(1);
        if (d.digits.size() > 1)
            out += "." + d.digits.mid(1);
        out += "E" + QByteArray::number(d.exponent);
    } else if (d.exponent < 0) {
        out += "0." + QByteArray(-d.exponent - 1, '0') + d.digits;
    } else {
        const int integerDigits = d.exponent + 1;
        if (d.digits.size() <= integerDigits) {
            out += d.digits + QByteArray(integerDigits - d.digits.size(), '0');
        } else {
            out += d.digits.left(integerDigits) + "." + d.digits.mid(integerDigits);
        }
    }
    return QString::fromLatin1(out);
}

QString FormatFixed(long double value, int decimals)
{
    if (!std::isfinite(value))
        return FloatToStr(value);
    // The value's first 18 significant digits, then rounded half away from zero at the last decimal.
    DecimalDigits d = decimalDigits(value, 18);
    const int integerDigits = d.exponent + 1;
    const int kept = integerDigits + decimals; // digits of d.digits that stay
    QByteArray digits;                          // integer and decimal digits, without the point
    if (kept < 0) {
        digits = QByteArray(decimals + 1, '0');
    } else {
        digits = d.digits.left(kept);
        bool roundUp = kept < d.digits.size() && d.digits[kept] >= '5';
        digits = QByteArray(qMax(0, 1 - integerDigits), '0') + digits; // at least one integer digit
        for (qsizetype i = digits.size() - 1; roundUp && i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                digits[i] = static_cast<char>(digits[i] + 1);
                roundUp = false;
            }
        }
        if (roundUp)
            digits.prepend('1');
    }
    const qsizetype pointAt = digits.size() - decimals;
    QByteArray out = digits.left(pointAt);
    if (decimals > 0)
        out += "." + digits.mid(pointAt);
    const bool zero = digits.count('0') == digits.size();
    if (d.negative && !zero)
        out.prepend('-');
    return QString::fromLatin1(out);
}

QString DateToStr(const QDate& date)
{
    // The program's own form, put together from its numbers: long lists write many dates, and the
    // toolkit's general formatting costs several times as much.
    if (g_shortDate == QLatin1String("yyyy-MM-dd") && date.isValid() && date.year() >= 1 && date.year() <= 9999)
        return QStringLiteral("%1-%2-%3")
            .arg(date.year(), 4, 10, QLatin1Char('0'))
            .arg(date.month(), 2, 10, QLatin1Char('0'))
            .arg(date.day(), 2, 10, QLatin1Char('0'));
    return date.toString(g_shortDate);
}

QString DateTimeToStr(const QDateTime& value)
{
    QString text = DateToStr(value.date());
    if (value.time() != QTime(0, 0))
        text += QLatin1Char(' ') + value.time().toString(g_time);
    return text;
}

}
