/*
 * Checks that decoding with InvalidBytes::Keep holds on to each byte that forms no GBK character,
 * so encoding gives back the very bytes, and shows where those bytes stand among the decoded text.
 */
#include "gbk.h"

#include <QtTest>

// GBK texts, and bytes that form no GBK character kept through decoding and encoding.
class TestGbk : public QObject
{
    Q_OBJECT

private slots:
    void keptBytesComeBackTheSame_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("gbk text") << QByteArray("\xD6\xD0\xCE\xC4 abc");
        QTest::newRow("utf-8 zhong") << QByteArray("\xE4\xB8\xAD");
        QTest::newRow("utf-8 zhongwen") << QByteArray("\xE4\xB8\xAD\xE6\x96\x87");
        QTest::newRow("lone lead byte at the end") << QByteArray("abc\x81");
        QTest::newRow("lead byte before no trail byte") << QByteArray("\x81\x30x\x81\x7F");
        QTest::newRow("single bytes above ascii") << QByteArray("a\xFF\xFF" "b\x80");
    }
    void keptBytesComeBackTheSame()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(gbk::encode(gbk::decode(bytes, gbk::InvalidBytes::Keep)), bytes);
    }

    void keptBytesStandBesideTheirText()
    {
        const QByteArray bytes("\xD6\xD0\x81" "0a\x81");
        // A kept byte decodes to QChar 0xDC00 plus its value, so 0x81 becomes 0xDC81.
        QCOMPARE(gbk::decode(bytes, gbk::InvalidBytes::Keep), QStringLiteral("中") + QChar(0xDC81) + "0a" + QChar(0xDC81));
        // Without Keep, the lone 0x81 before 0 becomes one replacement character and the 0
        // survives.
        QCOMPARE(gbk::decode(bytes.chopped(1)), QStringLiteral("中") + QChar::ReplacementCharacter + "0a");
    }
};

QTEST_GUILESS_MAIN(TestGbk)
#include "tst_gbk.moc"
