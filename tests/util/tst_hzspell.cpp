#include <QtTest>

class TestHzspell : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(TestHzspell)
#include "tst_hzspell.moc"
