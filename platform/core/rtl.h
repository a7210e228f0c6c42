#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Text conversions of numbers and dates, with the program's own date and time formats.
// Numbers are parsed and computed in extended precision (long double, 64-bit mantissa).
namespace rtl {

// The short date format and the time format that every date text of the program follows.
void SetDateFormats(const QString& shortDate, const QString& time);
QString ShortDateFormat();
QString TimeFormat();

// Optional blanks, an optional sign and decimal digits; anything else raises
// EConvertError "'<text>' is not a valid integer value".
int StrToInt(const QString& text);

// A decimal text with optional blanks around it, an optional sign, at most one point and an
// optional exponent; anything else, the empty text included, raises
// EConvertError "'<text>' is not a valid floating point value".
long double StrToFloat(const QString& text);

// A date in the short date format's order (year, month, day), an optional time of day after a blank;
// anything else raises EConvertError "'<text>' is not a valid date and time". The value is a wall
// clock reading without a time zone (held as UTC), so no clock change of the desktop's zone can
// shift it: every day has its midnight.
QDateTime StrToDateTime(const QString& text);

// The general number form: at most 15 significant digits, no trailing zeros, no grouping;
// fixed notation from 0.00001 up to 15 integer digits, exponent notation ("1.5E-6") outside.
QString FloatToStr(long double value);

// Fixed notation with the given number of decimals, rounded half away from zero on the decimal
// digits of the value (the "0.00" form for two decimals).
QString FormatFixed(long double value, int decimals);

// The date alone in the short date format.
QString DateToStr(const QDate& date);

// The date in the short date format, then a blank and the time only when it is not midnight.
QString DateTimeToStr(const QDateTime& value);

}
