#pragma once

#include <QChar>
#include <QString>

// Amounts in Chinese capital money words (大写金额) and rounding to decimals.

// The capital money words of an amount text such as "123456.78": 壹拾贰万叁仟肆佰伍拾陆元柒角捌分.
QString AmountToCapitals(const QString& amount);

// The capital numeral of one digit ("3" gives 叁); any other character gives "".
QString DigitToCapital(QChar digit);

// The unit of an integer place, counted from the units digit (place '0' gives 元, '4' gives 万).
QString PlaceUnit(QChar place);

// The unit of a decimal position ('1' gives 角, '2' gives 分, others "").
QString DecimalPlaceUnit(QChar position);

// The value rounded to the given number of decimals, half to even on the exact value of the double.
// Raises EInvalidOp outside the 64-bit integer range or for NaN.
double RoundToDecimals(int digits, double value);

// An amount to the fen: RoundToDecimals(2, ...) of the double that the value gives, as the printed
// digit boxes round it. A value of 2^52 or more in magnitude has no fraction left in a double and
// stays as it is, and so does one that is no finite number: no amount is too large for it.
long double RoundToFen(long double value);
