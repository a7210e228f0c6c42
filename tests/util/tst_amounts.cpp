/*
 * Tests the money helpers of Amounts.h through Qt Test's data-driven slots: each *_data slot adds
 * named rows, and its partner slot fetches one row at a time and compares the helper's result.
 * AmountToCapitals turns a decimal text into capital money words, the digit and unit helpers give
 * single characters, and RoundToDecimals and RoundToFen round binary values. Doubles are compared
 * as 17-digit text so that a result one step off in the last place still fails. Long doubles are
 * compared with ==, with two NaNs counted as equal.
 */
#include "Amounts.h"
#include "errors.h"

#include <QtTest>
#include <cmath>
#include <cstdio>
#include <limits>

// Lets QTest::addColumn and QFETCH carry long double, which the roundToFen rows need.
Q_DECLARE_METATYPE(long double)

// Capital money words of the total and the rounding of the total to two decimals.
class TestAmounts : public QObject
{
    Q_OBJECT

    // Enough digits to tell every double apart: QCOMPARE of doubles forgives small differences.
    static QString exactText(double value) { return QString::number(value, 'g', 17); }

private slots:
    void capitals_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("words");
        // The texts that the entry page writes.
        QTest::newRow("all places") << "123456.78" << QStringLiteral("壹拾贰万叁仟肆佰伍拾陆元柒角捌分");
        // 10005 splits into the 万 group 1 and the group 0005, and the three zero places between
        // them write a single 零.
        QTest::newRow("zeros inside 万 group") << "10005.00" << QStringLiteral("壹万零伍元整");
        QTest::newRow("zero across 万") << "100100.00" << QStringLiteral("壹拾万零壹佰元整");
        QTest::newRow("zero after 拾万") << "105000.00" << QStringLiteral("壹拾万零伍仟元整");
        // 200300400 has the groups 2, 0030 and 0400; the zeros inside and between groups each
        // collapse to one 零 before the next non-zero digit.
        QTest::newRow("zeros under 亿") << "200300400.00" << QStringLiteral("贰亿零叁拾万零肆佰元整");
        QTest::newRow("zero 万 group under 亿") << "100000000.00" << QStringLiteral("壹亿元整");
        QTest::newRow("one 万 under 亿") << "100010000.00" << QStringLiteral("壹亿零壹万元整");
        QTest::newRow("ten thousand, ten") << "1010.00" << QStringLiteral("壹仟零壹拾元整");
        QTest::newRow("no 零 before 角") << "100.50" << QStringLiteral("壹佰元伍角整");
        QTest::newRow("零 before 分") << "10.05" << QStringLiteral("壹拾元零伍分");
        QTest::newRow("零 across 元 and point") << "60000.07" << QStringLiteral("陆万元零柒分");
        QTest::newRow("no point") << "7" << QStringLiteral("柒元整");
        QTest::newRow("zero") << "0.00" << QStringLiteral("元整");
        QTest::newRow("only 分") << "0.05" << QStringLiteral("元零伍分");
        QTest::newRow("only 角") << "0.10" << QStringLiteral("元壹角整");
        // A third decimal follows 分 as a bare numeral with no 整. In 1.005 the zero 角 and 分
        // collapse to one 零 before the bare 伍, and the text ends in 整.
        QTest::newRow("third decimal after 分") << "9.999" << QStringLiteral("玖元玖角玖分玖");
        QTest::newRow("third decimal without 分") << "1.005" << QStringLiteral("壹元零伍整");
        // A minus sign is written as 负, but not before a zero amount.
        QTest::newRow("negative") << "-123.45" << QStringLiteral("负壹佰贰拾叁元肆角伍分");
        QTest::newRow("negative below one") << "-0.5" << QStringLiteral("负元伍角整");
        QTest::newRow("negative zero") << "-0.00" << QStringLiteral("元整");
        // The exponent form of the general number form is written out first.
        QTest::newRow("small exponent") << "1.5E-6" << QStringLiteral("元零壹伍整");
        QTest::newRow("exponent inside the digits") << "1.2345E2" << QStringLiteral("壹佰贰拾叁元肆角伍分");
        QTest::newRow("negative exponent form") << "-2.5E-2" << QStringLiteral("负元零贰分伍");
        // This expands to 1234567890123460, sixteen integer digits; the part above 亿, 12345678,
        // carries its own 万 inside it.
        QTest::newRow("large exponent") << "1.23456789012346E15"
                                        << QStringLiteral("壹仟贰佰叁拾肆万伍仟陆佰柒拾捌亿玖仟零壹拾贰万叁仟肆佰陆拾元整");
        QTest::newRow("1E20") << "1E20" << QStringLiteral("壹万亿亿元整");
        // Ten and more integer digits: 拾/佰/仟 of 亿, then 万亿, then 亿亿.
        QTest::newRow("ten digits") << "1000000000.00" << QStringLiteral("壹拾亿元整");
        QTest::newRow("ten digits, units") << "1000000001" << QStringLiteral("壹拾亿零壹元整");
        QTest::newRow("ten digits, all places") << "9876543210.12" << QStringLiteral("玖拾捌亿柒仟陆佰伍拾肆万叁仟贰佰壹拾元壹角贰分");
        QTest::newRow("万亿") << "1000000000000" << QStringLiteral("壹万亿元整");
        QTest::newRow("万亿 and 万") << "1000000010000" << QStringLiteral("壹万亿零壹万元整");
        // 1200000000000 is 12000 亿, so the digits above 亿 form their own 万 group, 壹万贰仟, rather
        // than a 万亿 unit.
        QTest::newRow("万亿 with 亿 digit") << "1200000000000" << QStringLiteral("壹万贰仟亿元整");
        QTest::newRow("亿亿") << "10000000000000000" << QStringLiteral("壹亿亿元整");
        // 10000000100000000 is 100000001 亿: the part above 亿 is written as an amount of its own,
        // with 零 for its inner zeros.
        QTest::newRow("100000001 亿") << "10000000100000000" << QStringLiteral("壹亿零壹亿元整");
        // Leading zeros write nothing; a text that is no number gives no words.
        QTest::newRow("leading zeros") << "0100" << QStringLiteral("壹佰元整");
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("not a number") << "NAN" << QString();
        QTest::newRow("infinity") << "-INF" << QString();
        QTest::newRow("two points") << "1.2.3" << QString();
    }
    void capitals()
    {
        QFETCH(QString, amount);
        QFETCH(QString, words);
        QCOMPARE(AmountToCapitals(amount), words);
    }

    void digitsAndUnits()
    {
        const QString numerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
        const QString placeUnits = QStringLiteral("元拾佰仟万拾佰仟亿拾");
        // Index i of numerals is the capital of digit i. Index i of placeUnits is the unit of the
        // place i digits left of 元, so '4' gives 万 and '8' gives 亿.
        for (int i = 0; i <= 9; ++i) {
            const QChar digit(u'0' + i);
            QCOMPARE(DigitToCapital(digit), QString(numerals[i]));
            QCOMPARE(PlaceUnit(digit), QString(placeUnits[i]));
        }
        QCOMPARE(DecimalPlaceUnit(u'1'), QStringLiteral("角"));
        QCOMPARE(DecimalPlaceUnit(u'2'), QStringLiteral("分"));
        // Only the positions '1' and '2' after the point have units.
        for (char16_t position : {u'0', u'3', u'9', u'a'})
            QCOMPARE(DecimalPlaceUnit(position), QString());
        for (char16_t other : {u'-', u'.', u' ', u'a', u'\uFF13' /* full-width 3 */})
            QCOMPARE(DigitToCapital(other), QString());
    }

    void round_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        // Ties of exactly held doubles go to the even neighbour.
        QTest::newRow("0.125") << 2 << 0.125 << 0.12;
        // 0.375 is held exactly, so it is a true tie and goes up to the even 8.
        QTest::newRow("0.375") << 2 << 0.375 << 0.38;
        QTest::newRow("0.625") << 2 << 0.625 << 0.62;
        QTest::newRow("1.125") << 2 << 1.125 << 1.12;
        QTest::newRow("-0.125") << 2 << -0.125 << -0.12;
        QTest::newRow("2.5 to integer") << 0 << 2.5 << 2.0;
        QTest::newRow("3.5 to integer") << 0 << 3.5 << 4.0;
        // The decision is made on the double's exact value, not on its decimal text.
        QTest::newRow("0.135 lies above") << 2 << 0.135 << 0.14;
        QTest::newRow("12.345 lies above") << 2 << 12.345 << 12.35;
        // The double nearest 2.675 lies just below it, so it rounds down, while the doubles for
        // 0.135 and 12.345 lie just above.
        QTest::newRow("2.675 lies below") << 2 << 2.675 << 2.67;
        QTest::newRow("1.005 lies below") << 2 << 1.005 << 1.00;
        QTest::newRow("123.455 lies below") << 2 << 123.455 << 123.45;
        QTest::newRow("carry into the integer") << 2 << 9.999 << 10.00;
        QTest::newRow("negative digits as 0") << -3 << 2.5 << 2.0;
        QTest::newRow("near the range end") << 2 << 9.0e16 << 9.0e16;
    }
    void round()
    {
        QFETCH(int, digits);
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(exactText(RoundToDecimals(digits, value)), exactText(rounded));
    }

    void roundOutsideTheIntegerRange_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("value");
        // At two digits the value times 100 must lie in [-2^63, 2^63). 9.3e16 gives 9.3e18, beyond
        // 2^63 ≈ 9.22e18, while 9e16 gives 9e18 and is accepted.
        QTest::newRow("too large") << 2 << 9.3e16;
        QTest::newRow("too small") << 2 << -9.3e16;
        QTest::newRow("2^63 itself") << 0 << 0x1p63;
        QTest::newRow("infinity") << 2 << std::numeric_limits<double>::infinity();
        QTest::newRow("NaN") << 2 << std::numeric_limits<double>::quiet_NaN();
    }
    void roundOutsideTheIntegerRange()
    {
        QFETCH(int, digits);
        QFETCH(double, value);
        // Any other exception type is not caught here and leaves the slot.
        try {
            RoundToDecimals(digits, value);
            QFAIL("no EInvalidOp raised");
        } catch (const EInvalidOp& error) {
            QCOMPARE(error.message(), QStringLiteral("Invalid floating point operation"));
        }
    }

    void roundAtTheIntegerRangeEnds()
    {
        // -2^63 is the lowest accepted value. Doubles just below 2^63 lie 1024 apart, so 2^63 -
        // 1024 is the highest, and both come back unchanged.
        QCOMPARE(exactText(RoundToDecimals(0, -0x1p63)), exactText(-0x1p63));
        QCOMPARE(exactText(RoundToDecimals(0, 0x1p63 - 1024)), exactText(0x1p63 - 1024));
    }

    // To the fen as RoundToDecimals rounds the double; amounts too large for a fraction, and
    // values that are no finite number, come back as they are instead of raising.
    void roundToFen_data()
    {
        QTest::addColumn<long double>("value");
        QTest::addColumn<long double>("rounded");
        const long double nan = std::numeric_limits<long double>::quiet_NaN();
        const long double infinity = std::numeric_limits<long double>::infinity();
        // Widening the double nearest 0.12 means the result must equal that exact double, not the
        // long double nearest 0.12.
        QTest::newRow("tie to even") << 0.125L << (long double)0.12;
        QTest::newRow("negative tie to even") << -0.375L << (long double)-0.38;
        // Decimal rounding of the typed text, half to even, would give 2.68 and 1.02.
        QTest::newRow("decided on the double: 2.675") << 2.675L << (long double)2.67;
        QTest::newRow("decided on the double: 1.015") << 1.015L << (long double)1.01;
        QTest::newRow("three times 0.333") << 3 * 0.333L << 1.0L;
        QTest::newRow("three times 3.333") << 3 * 3.333L << 10.0L;
        QTest::newRow("a large amount still rounds to the fen") << 0x1p40L + 0.125L << (long double)(0x1p40 + 0.12);
        // Below 2^52 the value goes through the double, whose nearest neighbour lies half a yuan off.
        QTest::newRow("just below 2^52 goes through the double") << 0x1p52L - 0.375L << 0x1p52L - 0.5L;
        // From 2^52 up the value is returned as given, so the 0.25 survives unrounded.
        QTest::newRow("2^52 and more stay") << 0x1p52L + 0.25L << 0x1p52L + 0.25L;
        QTest::newRow("far beyond the rounding's range") << 1e20L << 1e20L;
        QTest::newRow("beyond a double") << 1e400L << 1e400L;
        QTest::newRow("infinity") << -infinity << -infinity;
        QTest::newRow("NaN") << nan << nan;
    }
    void roundToFen()
    {
        QFETCH(long double, value);
        QFETCH(long double, rounded);
        const long double result = RoundToFen(value);
        // The result goes into the failure message with 21 significant digits, enough to show long
        // double digits. NaN never equals itself, hence the isnan check.
        char text[64];
        std::snprintf(text, sizeof text, "%.21Lg", result);
        QVERIFY2(result == rounded || (std::isnan(result) && std::isnan(rounded)), text);
    }
};

QTEST_MAIN(TestAmounts)
#include "tst_amounts.moc"
