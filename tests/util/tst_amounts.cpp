#include <QtTest>

class TestAmounts : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(TestAmounts)
#include "tst_amounts.moc"
