#include "AmountBoxes.h"

#include "Amounts.h"
#include "rtl.h"

#include <cmath>

namespace {

constexpr int kIntegerPlaces = 6;
const QString kBlank = QStringLiteral(" ");

}

std::optional<AmountBoxes> BoxAmount(const QString& amount, BoxedAmount kind)
{
    const long double value = rtl::StrToFloat(amount);
    // Far beyond the boxes, and beyond what the rounding takes.
    if (std::fabs(value) >= 1e7L)
        return std::nullopt;
    const qint64 fen = std::llround(RoundToFen(value) * 100);
    // The integer part cut toward zero, with the sign of the amount: -0.50 has the integer text "-0",
    // so that its minus sign reaches the paper.
    const QString integer = fen < 0 && fen > -100 ? QStringLiteral("-0") : QString::number(fen / 100);
    const auto places = int(integer.size());
    if (places > kIntegerPlaces)
        return std::nullopt;

    AmountBoxes boxes;
    boxes.digits.fill(kBlank);
    // A line amount leaves the boxes of a zero blank: all eight for zero, the integer ones below a yuan.
    const bool line = kind == BoxedAmount::Line;
    if (fen != 0 || !line) {
        const int fraction = int(std::abs(fen) % 100);
        boxes.digits[0] = QString::number(fraction % 10);
        boxes.digits[1] = QString::number(fraction / 10);
    }
    if (line && std::abs(fen) < 100) {
        // A line shows no integer places below one yuan, only the minus sign of a negative amount.
        if (fen < 0)
            boxes.digits[2] = QStringLiteral("-");
    } else {
        for (int i = 0; i < places; ++i)
            boxes.digits[2 + i] = integer[places - 1 - i];
        if (places < kIntegerPlaces)
            boxes.digits[2 + places] = QStringLiteral("￥");
    }
    if (kind == BoxedAmount::Total) {
        // The boxes of the digits and the sign take their capital, the places above them 零.
        for (int box = 0; box < 8; ++box)
            boxes.capitals[box] = box < places + 2 ? DigitToCapital(boxes.digits[box][0]) : QStringLiteral("零");
    }
    return boxes;
}
