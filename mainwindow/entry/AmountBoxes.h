#pragma once

#include <QString>
#include <array>
#include <optional>

// The eight boxes in which the printed form shows an amount, one character each: box 1 fen,
// box 2 jiao, box 3 yuan, up to box 8 hundred-thousands. A box holds a digit, a minus sign, the
// currency sign "￥" or a blank.
struct AmountBoxes
{
    std::array<QString, 8> digits;   // digits[0] is box 1
    std::array<QString, 8> capitals; // the total only: the capital numeral beside each box
};

// A line amount leaves the boxes of a zero blank; the total shows "￥" and three zeros, and it has
// capital boxes.
enum class BoxedAmount { Line, Total };

// The boxes of an amount text, rounded half to even to whole fen. Nothing when its integer part
// takes more than six places, a minus sign counted: 999999.99 is the largest amount the boxes show.
// Raises EConvertError for a text that is no number.
std::optional<AmountBoxes> BoxAmount(const QString& amount, BoxedAmount kind);
