/*
 * Tests the pinyin lookup for GBK text: initials of whole texts given as QString or as raw GBK
 * bytes, the reading and initial of one character, lead-byte detection, and the two tables behind
 * them. The helpers in the anonymous namespace build two-byte cells and read the code table
 * directly. This lets the tests check readings row by row and count filled cells by area without
 * going through the lookup functions. Each data function feeds rows to the slot of the same name,
 * which fetches them by column name.
 */
#include "HzSpell.h"
#include "HzSpellTable.h"
#include "gbk.h"
#include "testsupport.h"

#include <QtTest>
#include <algorithm>
#include <vector>

namespace {

// char() narrows each value, so callers pass bytes 0x00 to 0xFF; the result is always two bytes
// long.
QByteArray cellBytes(int lead, int trail)
{
    return QByteArray(1, char(lead)) + char(trail);
}

// Rows start at kFirstLeadByte and are kTrailByteCount wide, and columns start at kFirstTrailByte.
// So the cell one row and two columns past the first sits at index kTrailByteCount + 2. Nothing
// checks the bounds, so callers must stay inside the table.
int codeOf(int lead, int trail)
{
    return hzspell::pinyinCodes[(lead - hzspell::kFirstLeadByte) * hzspell::kTrailByteCount
                                + (trail - hzspell::kFirstTrailByte)];
}

// The readings of the cells of a row that have one, joined by commas.
QByteArray joinedRowReadings(int lead)
{
    QByteArrayList readings;
    // Every trail from 0x40 to 0xFE is tried, column 0x7F included, and cells without a reading
    // are skipped. The joined text therefore lists only the readings, in column order.
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
        const QByteArray cell = cellBytes(lead, trail);
        const QByteArray reading = GetCharPinyin(cell.constData(), 2);
        if (!reading.isEmpty())
            readings << reading;
    }
    return readings.join(',');
}

// countingTo(3) gives "1,2,3"; a last below 1 gives an empty text.
QByteArray countingTo(int last)
{
    QByteArrayList numbers;
    for (int n = 1; n <= last; ++n)
        numbers << QByteArray::number(n);
    return numbers.join(',');
}

}

class TestHzspell : public QObject
{
    Q_OBJECT

private slots:
    void initialsOfText_data();
    void initialsOfText();
    void initialsOfBytes_data();
    void initialsOfBytes();
    void lastLeadByteStaysAlone();
    void onlyListedOneByteCharactersPass();
    void readingsOfSpecialRows_data();
    void readingsOfSpecialRows();
    void readingsOfHanzi_data();
    void readingsOfHanzi();
    void readingByLength_data();
    void readingByLength();
    void leadBytes();
    void areaCounts_data();
    void areaCounts();
    void syllableTableIsSortedPinyin();
    void codeTableUsesExactlyTheSyllables();
};

void TestHzspell::initialsOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("initials");

    // Letters and digits pass unchanged, while the space is dropped.
    QTest::newRow("hanzi, letters, digits") << u"中国ABC 123"_qs << u"zgABC123"_qs;
    QTest::newRow("bank") << u"中国工商银行"_qs << u"zggsyh"_qs;
    // Each cell keeps one reading, so a character with several readings always gives the same
    // initial: 长 gives z from zhang, 厦 s from sha and 行 h from hang.
    QTest::newRow("several readings: 长") << u"长沙市财政局"_qs << u"zssczj"_qs;
    QTest::newRow("several readings: 厦") << u"厦门大学"_qs << u"smdx"_qs;
    QTest::newRow("several readings: 行") << u"银行"_qs << u"yh"_qs;
    QTest::newRow("several readings: 畜") << u"畜牧兽医局"_qs << u"xmsyj"_qs;
    QTest::newRow("several readings: 给") << u"给排水"_qs << u"jps"_qs;
    QTest::newRow("several readings: 藏") << u"西藏"_qs << u"xz"_qs;
    QTest::newRow("several readings: 泊") << u"泊头"_qs << u"bt"_qs;
    QTest::newRow("several readings: 埔") << u"黄埔"_qs << u"hp"_qs;
    // Full-width parentheses, letters and digits come out as the one-byte readings of row 0xA3.
    QTest::newRow("full-width parentheses, letters, digits") << u"（株）ＡＢＣ１２３"_qs << u"(z)ABC123"_qs;
    QTest::newRow("circled number") << u"①号楼"_qs << u"1hl"_qs;
    QTest::newRow("Greek") << u"αβγ"_qs << u"abg"_qs;
    // The underscore is dropped and the hyphen kept, as the one-byte list in
    // onlyListedOneByteCharactersPass has it.
    QTest::newRow("dropped and kept signs") << u"x_y-z"_qs << u"xy-z"_qs;
    QTest::newRow("comma and semicolon dropped") << u"a,b;c"_qs << u"abc"_qs;
    QTest::newRow("full-width signs dropped") << u"中国，人民！"_qs << u"zgrm"_qs;
    QTest::newRow("one-byte ! kept") << u"人民!"_qs << u"rm!"_qs;
    QTest::newRow("empty") << QString() << QString();
    // Only the first character of a longer reading is kept: Ⅻ reads "12" and ⑩ reads "10", and
    // both give "1".
    QTest::newRow("Roman twelve") << u"Ⅻ"_qs << u"1"_qs;
    QTest::newRow("circled ten") << u"⑩"_qs << u"1"_qs;
    QTest::newRow("capital omega") << u"Ω"_qs << u"o"_qs;
    QTest::newRow("small omega") << u"ω"_qs << u"o"_qs;
    QTest::newRow("theta gives its first letter") << u"θ"_qs << u"t"_qs;
}

void TestHzspell::initialsOfText()
{
    QFETCH(QString, text);
    QFETCH(QString, initials);
    QCOMPARE(GetPinyinInitials(text), initials);
}

void TestHzspell::initialsOfBytes_data()
{
    QTest::addColumn<QByteArray>("gbkText");
    QTest::addColumn<QByteArray>("initials");

    // A lead byte with nothing after it is dropped, not read past the end.
    QTest::newRow("lone lead byte at the end") << fromHex("41 B0") << QByteArray("A");
    // 0x81 takes 0x31 along as its trail, and that pair has no reading; only 0x32 then gives "2".
    QTest::newRow("lead byte before a byte below 0x40 takes it along") << fromHex("81 31 32") << QByteArray("2");
    // 0x80 is no lead byte, so it alone is dropped and 0x41 still passes.
    QTest::newRow("0x80 stands alone") << fromHex("80 41") << QByteArray("A");
    QTest::newRow("trail byte 0x7F") << fromHex("B0 7F 41") << QByteArray("A");
    QTest::newRow("trail byte 0xFF") << fromHex("B0 FF 41") << QByteArray("A");
    // 0xFF counts as a lead byte, so it swallows 0xA1, and the pair gives nothing.
    QTest::newRow("lead byte 0xFF") << fromHex("FF A1 41") << QByteArray("A");
    QTest::newRow("symbol row") << fromHex("A1 A3 41") << QByteArray("A");
    // Three pairs, AA A1, F8 A1 and A1 40, each without a reading.
    QTest::newRow("user-defined area") << fromHex("AA A1 F8 A1 A1 40") << QByteArray();
    // The first cell gives z and the second nothing.
    QTest::newRow("empty end of GB2312 row 0xD7") << fromHex("D7 F9 D7 FA") << QByteArray("z");
    QTest::newRow("decigram sign 兝") << fromHex("83 C0") << QByteArray();
    QTest::newRow("milliwatt sign 瓱") << fromHex("AD 9F") << QByteArray();
    // Only FD 9B gives a reading; the later cells of the row are empty, as areaCounts also checks.
    QTest::newRow("compatibility ideographs of row 0xFD") << fromHex("FD 9B FD 9C FD A0") << QByteArray("y");
    QTest::newRow("compatibility ideographs of row 0xFE") << fromHex("FE 40 FE 47 FE 4F") << QByteArray();
    QTest::newRow("user-defined cells of row 0xFE") << fromHex("FE 50 FE A0") << QByteArray();
}

void TestHzspell::initialsOfBytes()
{
    QFETCH(QByteArray, gbkText);
    QFETCH(QByteArray, initials);
    QCOMPARE(GetPinyinInitials(gbkText), initials);
}

void TestHzspell::lastLeadByteStaysAlone()
{
    // The text ends inside a buffer: the byte after its end is no trail byte of its last character.
    static const char buffer[] = "A\xD6\xD0";
    // Length 2 leaves 0xD6 last. If the array's size were not respected, 0xD6 0xD0 would read as 中
    // and add "z".
    QCOMPARE(GetPinyinInitials(QByteArray::fromRawData(buffer, 2)), QByteArray("A"));
}

void TestHzspell::onlyListedOneByteCharactersPass()
{
    QByteArray passed;
    // Each byte is passed alone, so every lead byte from 0x81 on lacks its trail and vanishes. The
    // expected text lists, in byte order, exactly the ASCII characters that pass.
    for (int byte = 0; byte <= 0xFF; ++byte)
        passed += GetPinyinInitials(QByteArray(1, char(byte)));
    QCOMPARE(passed, QByteArray("!\"#$%&()*+-.0123456789:<>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^"
                                "abcdefghijklmnopqrstuvwxyz"));
}

void TestHzspell::readingsOfSpecialRows_data()
{
    QTest::addColumn<int>("lead");
    QTest::addColumn<QByteArray>("readings");

    // The same 24 readings come twice in row 0xA6, and some are two letters long, such as th and
    // ps.
    const QByteArray greek = "a,b,g,d,e,z,e,th,i,k,l,m,n,x,o,p,r,s,t,u,ph,kh,ps,o";
    // The readings of row 0xA2 restart their count in six runs of 10, 20, 20, 10, 10 and 12 signs,
    // so a cell such as A2 FC reads "12".
    QTest::newRow("0xA2 numbered signs")
        << 0xA2
        << QByteArrayList{countingTo(10), countingTo(20), countingTo(20), countingTo(10), countingTo(10),
                          countingTo(12)}.join(',');
    // Only parentheses, digits, letters and square brackets have readings in this row; its other
    // full-width signs give nothing.
    QTest::newRow("0xA3 full-width ASCII")
        << 0xA3 << QByteArray("(,),0,1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S,T,U,V,W,X,Y,Z,[,],"
                              "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y,z");
    QTest::newRow("0xA6 Greek") << 0xA6 << greek + ',' + greek;
}

void TestHzspell::readingsOfSpecialRows()
{
    QFETCH(int, lead);
    QFETCH(QByteArray, readings);
    QCOMPARE(joinedRowReadings(lead), readings);
}

void TestHzspell::readingsOfHanzi_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("syllable");

    QTest::newRow("啊") << u"啊"_qs << 0xB0A1 << QByteArray("a");
    QTest::newRow("中") << u"中"_qs << 0xD6D0 << QByteArray("zhong");
    QTest::newRow("重") << u"重"_qs << 0xD6D8 << QByteArray("zhong");
    QTest::newRow("行") << u"行"_qs << 0xD0D0 << QByteArray("hang");
    QTest::newRow("长") << u"长"_qs << 0xB3A4 << QByteArray("zhang");
    QTest::newRow("厦") << u"厦"_qs << 0xCFC3 << QByteArray("sha");
    QTest::newRow("都") << u"都"_qs << 0xB6BC << QByteArray("dou");
    QTest::newRow("还") << u"还"_qs << 0xBBB9 << QByteArray("hai");
    QTest::newRow("宿") << u"宿"_qs << 0xCBDE << QByteArray("xiu");
    QTest::newRow("乐") << u"乐"_qs << 0xC0D6 << QByteArray("le");
    // ü is written v, as in nv and lve.
    QTest::newRow("女") << u"女"_qs << 0xC5AE << QByteArray("nv");
    QTest::newRow("略") << u"略"_qs << 0xC2D4 << QByteArray("lve");
    QTest::newRow("last GB2312 hanzi 齄") << u"齄"_qs << 0xF7FE << QByteArray("zha");
    QTest::newRow("first GBK/3 hanzi 丂") << u"丂"_qs << 0x8140 << QByteArray("kao");
    QTest::newRow("last GBK/4 hanzi 龥") << u"龥"_qs << 0xFD9B << QByteArray("yu");
    // These readings are whole entries of the syllable table, up to the six letters that
    // syllableTableIsSortedPinyin allows.
    QTest::newRow("兛") << u"兛"_qs << 0x83BF << QByteArray("qianke");
    QTest::newRow("兡") << u"兡"_qs << 0x83C4 << QByteArray("baike");
    QTest::newRow("兣") << u"兣"_qs << 0x83C5 << QByteArray("gongli");
    QTest::newRow("嗧") << u"嗧"_qs << 0x86ED << QByteArray("jialun");
    QTest::newRow("瓩") << u"瓩"_qs << 0xAD99 << QByteArray("qianwa");
    QTest::newRow("兙") << u"兙"_qs << 0x83BE << QByteArray("shike");
    QTest::newRow("瓧") << u"瓧"_qs << 0xAD97 << QByteArray("shiwa");
    QTest::newRow("瓰") << u"瓰"_qs << 0xAD9E << QByteArray("fenwa");
    QTest::newRow("甅") << u"甅"_qs << 0xAE4D << QByteArray("liwa");
    QTest::newRow("瓼") << u"瓼"_qs << 0xAE46 << QByteArray("li");
    QTest::newRow("桛") << u"桛"_qs << 0x96FE << QByteArray("ka");
    QTest::newRow("烪") << u"烪"_qs << 0x9F48 << QByteArray("guan");
    QTest::newRow("兝") << u"兝"_qs << 0x83C0 << QByteArray();
    QTest::newRow("瓱") << u"瓱"_qs << 0xAD9F << QByteArray();
}

void TestHzspell::readingsOfHanzi()
{
    QFETCH(QString, character);
    QFETCH(int, code);
    QFETCH(QByteArray, syllable);
    // The high byte is the lead and the low byte the trail, so 0xD6D0 gives D6 D0.
    const QByteArray bytes = cellBytes(code >> 8, code & 0xFF);
    // Comparing hex texts first shows that the row's code really is the character's GBK encoding,
    // and a failure shows the bytes.
    QCOMPARE(hexBytes(gbk::encode(character)), hexBytes(bytes));
    QCOMPARE(GetCharPinyin(bytes.constData(), 2), syllable);
}

void TestHzspell::readingByLength_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("pinyin");
    QTest::addColumn<QByteArray>("initial");

    QTest::newRow("hanzi") << fromHex("D6 D0") << 2 << QByteArray("zhong") << QByteArray("z");
    // Cut to its lead byte, the hanzi gives neither a reading nor an initial.
    QTest::newRow("hanzi cut to its lead byte") << fromHex("D6 D0") << 1 << QByteArray() << QByteArray();
    QTest::newRow("one-byte character") << QByteArray("AB") << 1 << QByteArray("A") << QByteArray("A");
    // A length of 2 on "AB" still reads only the first character.
    QTest::newRow("two lengths of one-byte characters") << QByteArray("AB") << 2 << QByteArray("A")
                                                        << QByteArray("A");
    QTest::newRow("lead byte before a digit") << fromHex("81 31") << 2 << QByteArray() << QByteArray();
    QTest::newRow("dropped sign") << QByteArray(",") << 1 << QByteArray() << QByteArray();
    // The initial is the first character of the reading: "12" gives "1".
    QTest::newRow("numbered sign") << fromHex("A2 FC") << 2 << QByteArray("12") << QByteArray("1");
    QTest::newRow("Greek theta") << fromHex("A6 A8") << 2 << QByteArray("th") << QByteArray("t");
    QTest::newRow("no length") << QByteArray("A") << 0 << QByteArray() << QByteArray();
}

void TestHzspell::readingByLength()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);
    QFETCH(QByteArray, pinyin);
    QFETCH(QByteArray, initial);
    QCOMPARE(GetCharPinyin(bytes.constData(), length), pinyin);
    QCOMPARE(GetCharInitial(bytes.constData(), length), initial);
}

void TestHzspell::leadBytes()
{
    // Lead bytes run from 0x81 up; 0x80 and lower are single bytes, while 0xFF counts as a lead
    // byte although no cell of it has a reading.
    QVERIFY(!IsGbkLeadByte(0x40));
    QVERIFY(!IsGbkLeadByte(0x80));
    QVERIFY(IsGbkLeadByte(0x81));
    QVERIFY(IsGbkLeadByte(0xFE));
    QVERIFY(IsGbkLeadByte(0xFF));
}

void TestHzspell::areaCounts_data()
{
    QTest::addColumn<int>("firstLead");
    QTest::addColumn<int>("lastLead");
    QTest::addColumn<int>("firstTrail");
    QTest::addColumn<int>("lastTrail");
    QTest::addColumn<int>("withReading");

    // The whole-table count is the sum of the three hanzi areas, so every other area listed must
    // count zero.
    QTest::newRow("GB2312 hanzi") << 0xB0 << 0xF7 << 0xA1 << 0xFE << 6763;
    QTest::newRow("GBK/3 hanzi") << 0x81 << 0xA0 << 0x40 << 0xFE << 6079;
    QTest::newRow("GBK/4 hanzi") << 0xAA << 0xFE << 0x40 << 0xA0 << 8058;
    QTest::newRow("symbol rows") << 0xA1 << 0xA9 << 0x40 << 0xFE << 0;
    QTest::newRow("user-defined rows 0xAA-0xAF") << 0xAA << 0xAF << 0xA1 << 0xFE << 0;
    QTest::newRow("user-defined rows 0xF8-0xFE") << 0xF8 << 0xFE << 0xA1 << 0xFE << 0;
    QTest::newRow("column 0x7F") << 0x81 << 0xFE << 0x7F << 0x7F << 0;
    QTest::newRow("row 0xFD from 0x9C") << 0xFD << 0xFD << 0x9C << 0xA0 << 0;
    QTest::newRow("row 0xFE up to 0xA0") << 0xFE << 0xFE << 0x40 << 0xA0 << 0;
    QTest::newRow("whole table") << 0x81 << 0xFE << 0x40 << 0xFE << 6763 + 6079 + 8058;
}

void TestHzspell::areaCounts()
{
    QFETCH(int, firstLead);
    QFETCH(int, lastLead);
    QFETCH(int, firstTrail);
    QFETCH(int, lastTrail);
    QFETCH(int, withReading);
    int count = 0;
    for (int lead = firstLead; lead <= lastLead; ++lead) {
        for (int trail = firstTrail; trail <= lastTrail; ++trail)
            count += codeOf(lead, trail) != 0;
    }
    QCOMPARE(count, withReading);
}

void TestHzspell::syllableTableIsSortedPinyin()
{
    const auto& syllables = hzspell::pinyinSyllables;
    // greater_equal finds the first pair whose left is not below its right; finding none means
    // strictly ascending order, and so no duplicates.
    QVERIFY(std::adjacent_find(syllables.begin(), syllables.end(), std::greater_equal<>()) == syllables.end());
    for (std::string_view syllable : syllables) {
        // Each syllable must be one to six lowercase letters, and its own text is the failure
        // message.
        QVERIFY2(!syllable.empty() && syllable.size() <= 6, syllable.data());
        QVERIFY2(std::all_of(syllable.begin(), syllable.end(), [](char c) { return c >= 'a' && c <= 'z'; }),
                 syllable.data());
    }
}

void TestHzspell::codeTableUsesExactlyTheSyllables()
{
    // One slot more than kSyllableCount lets a code index its slot directly; slot 0 marks cells
    // without a reading and is never checked.
    std::vector<bool> used(hzspell::kSyllableCount + 1);
    for (std::uint16_t code : hzspell::pinyinCodes) {
        // The range is checked before indexing, so a code that is too large fails instead of
        // writing past the vector.
        QVERIFY(code <= hzspell::kSyllableCount);
        used[code] = true;
    }
    // Code n stands for pinyinSyllables[n - 1], and each syllable must be used by at least one
    // cell.
    for (int n = 1; n <= hzspell::kSyllableCount; ++n)
        QVERIFY2(used[n], hzspell::pinyinSyllables[n - 1].data());
}

QTEST_MAIN(TestHzspell)
#include "tst_hzspell.moc"
