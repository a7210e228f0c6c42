#include "ReportPages.h"
#include "damage.h"
#include "testsupport.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

// Damaged and hostile copies of the shipped form: each one either reads, and then prepares and
// paints, or is refused as a damaged template; none ends the program, or hangs.
class TestTemplateFuzz : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void damagedCopiesReadOrAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray form = shippedFormWithPicture();
        Damage damage(form);
        for (int n = 0; n < 800; ++n) {
            QTest::addRow("flip %d", n) << damage.flippedBytes();
            QTest::addRow("insert %d", n) << damage.insertedBytes();
            QTest::addRow("delete %d", n) << damage.deletedBytes();
            QTest::addRow("value %d", n) << damage.hostileValue();
        }
        for (int n = 0; n < 200; ++n)
            QTest::addRow("picture %d", n) << damage.damagedPictureHeader();
        for (qsizetype length = 0; length < form.size(); length += 29)
            QTest::addRow("cut at %lld", qlonglong(length)) << form.left(length);
    }
    void damagedCopiesReadOrAreRefused()
    {
        QFETCH(QByteArray, content);
        const QString name = m_dir.filePath(QStringLiteral("st.rmf"));
        QVERIFY(writeBytes(name, content));
        ReportTemplate report;
        try {
            report = readTemplate(name);
        } catch (const ETemplateError& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("报表模板 %1 已损坏（第 ").arg(name)), qPrintable(error.message()));
            return;
        }
        const ReportRow row{{"jkdw", "长沙市财政局非税收入征收管理局城南分局"}, {"bh1", "城市基础设施配套费（住宅类建设项目）"}};
        const ReportPage page = prepareReport(report, {row}).first();
        QImage image(240, 140, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintPage(painter, page, image.rect(), PaintTarget::Screen);
    }

};

QTEST_MAIN(TestTemplateFuzz)
#include "tst_templatefuzz.moc"
