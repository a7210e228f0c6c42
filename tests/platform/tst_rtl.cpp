/*
 * Checks the rtl conversions between text and numbers or dates. Each `_data` function lists rows
 * of input and expected result, and the slot of the same name converts every row and compares.
 * Floats are read with StrToFloat and written back with FloatToStr or FormatFixed, so each row
 * checks both directions at once. Bad input must throw EConvertError with an exact message. The
 * date rows rely on initTestCase having set the formats first.
 */
#include "errors.h"
#include "rtl.h"
#include "testsupport.h"

#include <QtTest>

// Number and date texts as every form of the program reads and writes them.
class TestRtl : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any other slot, so every date row reads and shows with these formats; H
    // gives the hour without a leading zero, hence "9:07:02" rather than "09:07:02".
    void initTestCase() { rtl::SetDateFormats(QStringLiteral("yyyy-MM-dd"), QStringLiteral("H:mm:ss")); }

    void floatToStr_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << "0" << "0";
        QTest::newRow("whole") << "100" << "100";
        QTest::newRow("half") << "12.5" << "12.5";
        QTest::newRow("negative") << "-0.125" << "-0.125";
        QTest::newRow("three decimals") << "9.999" << "9.999";
        QTest::newRow("fifteen digits") << "123456789012345" << "123456789012345";
        // Sixteen significant digits are one more than fixed text allows, so the value goes to
        // exponent form cut to 15 digits, the trailing ...3456 rounding to ...346.
        QTest::newRow("sixteen digits go to exponent") << "1234567890123456" << "1.23456789012346E15";
        QTest::newRow("smallest fixed") << "0.00001" << "0.00001";
        // This row and the one above pin the lower edge of fixed text: 0.00001 stays fixed, while
        // 0.0000015 is already below it and shows as 1.5E-6.
        QTest::newRow("below fixed") << "0.0000015" << "1.5E-6";
        QTest::newRow("large") << "1e20" << "1E20";
        // Nineteen significant digits are cut to 15: 0.123456789012345 followed by 6789 rounds its
        // last kept digit up to 6.
        QTest::newRow("rounded to 15 digits") << "0.1234567890123456789" << "0.123456789012346";
    }
    void floatToStr()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        // The value is read from text, not written as a C++ literal, so every row passes through
        // StrToFloat as well as FloatToStr.
        QCOMPARE(rtl::FloatToStr(rtl::StrToFloat(value)), text);
    }

    // Products in extended precision come back as the short decimal text a clerk expects.
    void extendedProducts_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("product");
        QTest::newRow("3 x 3.333") << "3" << "3.333" << "9.999";
        QTest::newRow("2 x 0.5") << "2" << "0.5" << "1";
        QTest::newRow("1 x 0.125") << "1" << "0.125" << "0.125";
        // 0.1 and 1.1 have no exact binary form, so the product carries a tiny error; the expected
        // text requires FloatToStr to round it away, giving 0.3 rather than a long tail.
        QTest::newRow("0.1 x 3") << "0.1" << "3" << "0.3";
        QTest::newRow("1.1 x 1.1") << "1.1" << "1.1" << "1.21";
    }
    void extendedProducts()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, product);
        QCOMPARE(rtl::FloatToStr(rtl::StrToFloat(a) * rtl::StrToFloat(b)), product);
    }

    void formatFixed_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        // A tie rounds away from zero, so 0.125 gives 0.13 and not 0.12 as rounding to even would.
        QTest::newRow("tie rounds away from zero") << "0.125" << "0.13";
        QTest::newRow("negative tie") << "-0.125" << "-0.13";
        // 2.675 is held in binary a little below 2.675, so rounding that value would give 2.67;
        // this row requires 2.68, the rounding of the decimal text.
        QTest::newRow("decimal text, not binary value") << "2.675" << "2.68";
        QTest::newRow("carry into integer") << "9.999" << "10.00";
        QTest::newRow("zero") << "0" << "0.00";
        QTest::newRow("small") << "0.004" << "0.00";
        QTest::newRow("small tie") << "0.005" << "0.01";
        // -0.001 rounds to zero, and the text must then carry no minus sign.
        QTest::newRow("tiny negative shows no sign") << "-0.001" << "0.00";
        QTest::newRow("no grouping") << "1234567.5" << "1234567.50";
        QTest::newRow("whole") << "12" << "12.00";
    }
    void formatFixed()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(rtl::FormatFixed(rtl::StrToFloat(value), 2), text);
    }

    void badNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("integer");
        QTest::newRow("empty float") << "" << false;
        QTest::newRow("letter float") << "1a" << false;
        QTest::newRow("two points") << "1.2.3" << false;
        QTest::newRow("sign alone") << "-" << false;
        QTest::newRow("comma decimal") << "1,5" << false;
        QTest::newRow("infinity word") << "inf" << false;
        QTest::newRow("empty integer") << "" << true;
        QTest::newRow("decimal integer") << "1.5" << true;
        // 3000000000 is above 2147483647, the largest 32-bit int, so it must be refused rather
        // than wrap.
        QTest::newRow("too large integer") << "3000000000" << true;
    }
    void badNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, integer);
        try {
            if (integer)
                rtl::StrToInt(text);
            else
                rtl::StrToFloat(text);
            // Reached only when the conversion returned without throwing.
            QFAIL("no conversion error");
        } catch (const EConvertError& error) {
            const QString kind = integer ? QStringLiteral("integer value") : QStringLiteral("floating point value");
            // The message quotes the input as given, e.g. "'1a' is not a valid floating point
            // value".
            QCOMPARE(error.message(), QStringLiteral("'%1' is not a valid %2").arg(text, kind));
        }
    }

    void goodNumbers()
    {
        // A leading space and a sign are accepted in integer text.
        QCOMPARE(rtl::StrToInt(QStringLiteral(" -42")), -42);
        // Spaces on both sides and an exponent are accepted: 1.5e2 reads as 150.
        QCOMPARE(double(rtl::StrToFloat(QStringLiteral(" 1.5e2 "))), 150.0);
        QCOMPARE(double(rtl::StrToFloat(QStringLiteral(".5"))), 0.5);
        // Digits may be missing on either side of the point, as ".5" and "+5." show.
        QCOMPARE(double(rtl::StrToFloat(QStringLiteral("+5."))), 5.0);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date") << "2026-03-05" << QDateTime(QDate(2026, 3, 5), QTime(0, 0)) << "2026-03-05";
        // Single-digit month and day are read, but the text shown is padded to the yyyy-MM-dd
        // form.
        QTest::newRow("short parts") << "2026-3-5" << QDateTime(QDate(2026, 3, 5), QTime(0, 0)) << "2026-03-05";
        // A time is shown only in this row; the midnight rows come back as the date alone.
        QTest::newRow("with time") << "2026-03-05 9:07:02" << QDateTime(QDate(2026, 3, 5), QTime(9, 7, 2))
                                   << "2026-03-05 9:07:02";
        QTest::newRow("leap day") << "2024-02-29" << QDateTime(QDate(2024, 2, 29), QTime(0, 0)) << "2024-02-29";
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, value);
        QFETCH(QString, shown);
        const QDateTime read = rtl::StrToDateTime(text);
        // Date and time are compared apart, not as a QDateTime, so the zone of the value returned
        // plays no part.
        QCOMPARE(read.date(), value.date());
        QCOMPARE(read.time(), value.time());
        QCOMPARE(rtl::DateTimeToStr(read), shown);
    }

    // A date is a wall clock reading: a midnight that the desktop's zone skips (clocks put forward
    // at 0:00) still reads and shows as the date alone.
    void datesKeepTheirMidnight_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("text");
        QTest::newRow("Shanghai, 1940") << QByteArray("Asia/Shanghai") << "1940-06-01";
        QTest::newRow("Sao Paulo, 2018") << QByteArray("America/Sao_Paulo") << "2018-11-04";
    }
    void datesKeepTheirMidnight()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, text);
        const ZoneScope inZone(zone);
        // startOfDay gives the first time that exists on that day, so it is past 0:00 only where
        // the zone skips that midnight; without such a gap in the system's zone data, the test
        // would prove nothing and fails here.
        QVERIFY2(QDate::fromString(text, Qt::ISODate).startOfDay().time() != QTime(0, 0), "no gap at that midnight here");
        const QDateTime read = rtl::StrToDateTime(text);
        // The value read must stay at 0:00 wall time, not move to the first moment that exists in
        // the zone.
        QCOMPARE(read.time(), QTime(0, 0));
        QCOMPARE(rtl::DateTimeToStr(read), text);
    }

    void badDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("month 13") << "2024-13-45";
        // 2023 is not a leap year, so its 29 February must be refused, as the 2024 leap day row
        // above is read.
        QTest::newRow("no leap day") << "2023-02-29";
        QTest::newRow("slashes") << "2024/03/05";
        QTest::newRow("words") << "today";
    }
    void badDates()
    {
        QFETCH(QString, text);
        try {
            rtl::StrToDateTime(text);
            QFAIL("no conversion error");
        } catch (const EConvertError& error) {
            // Date errors quote the input the same way as number errors, with their own ending.
            QCOMPARE(error.message(), QStringLiteral("'%1' is not a valid date and time").arg(text));
        }
    }
};

// Builds a main without a widget application and runs the private slots in turn, each `_data`
// function feeding the slot of the same name.
QTEST_GUILESS_MAIN(TestRtl)
#include "tst_rtl.moc"
