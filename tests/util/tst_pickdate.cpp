#include <QtTest>

class TestPickdate : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(TestPickdate)
#include "tst_pickdate.moc"
