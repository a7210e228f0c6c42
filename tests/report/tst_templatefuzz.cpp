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
        addDamagedCopies(shippedFormWithPicture(), 800, 29);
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
