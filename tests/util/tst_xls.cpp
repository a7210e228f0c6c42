#include <QtTest>

class TestXls : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(TestXls)
#include "tst_xls.moc"
