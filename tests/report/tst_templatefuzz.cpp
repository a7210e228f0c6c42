#include "ReportPages.h"
#include "testsupport.h"

#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The shipped form with a small picture laid under it, so that damage can reach a PNG header too.
QByteArray shippedFormWithPicture()
{
    QByteArray form = readBytes(QStringLiteral(QUORVI_SHIPPED_TEMPLATE));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(230, 240, 250));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QByteArray item = "    <image x=\"0\" y=\"0\" w=\"2410\" h=\"1400\" print=\"no\">" + png.toBase64() + "</image>\n";
    return form.insert(form.indexOf("</template>"), item);
}

// Values that a damaged or hostile file puts where a number belongs.
const QList<QByteArray> kHostileValues{"2147483647", "-2147483648", "2147483648", "99999999999", "-1",  "0",
                                       "nan",        "inf",         "-inf",       "1e308",       "1e-308", ""};

// Copies of the form, each damaged in one way: a fixed seed makes the same cases on every run.
class Damage
{
public:
    explicit Damage(const QByteArray& form) : m_form(form)
    {
        static const QRegularExpression value(QStringLiteral("=\"([^\"]*)\""));
        for (const QRegularExpressionMatch& match : value.globalMatch(QString::fromLatin1(form)))
            m_values.append({match.capturedStart(1), match.capturedLength(1)});
        m_picture = form.indexOf("print=\"no\">") + 11;
    }

    QByteArray flippedBytes()
    {
        QByteArray copy = m_form;
        for (int n = 1 + bounded(4); n > 0; --n)
            copy[bounded(copy.size())] = char(m_random.bounded(256));
        return copy;
    }

    QByteArray insertedBytes()
    {
        QByteArray bytes;
        for (int n = 1 + bounded(8); n > 0; --n)
            bytes.append(char(m_random.bounded(256)));
        return QByteArray(m_form).insert(bounded(m_form.size()), bytes);
    }

    QByteArray deletedBytes() { return QByteArray(m_form).remove(bounded(m_form.size()), 1 + bounded(16)); }

    QByteArray hostileValue()
    {
        const auto [from, length] = m_values[bounded(m_values.size())];
        return QByteArray(m_form).replace(from, length, kHostileValues[bounded(kHostileValues.size())]);
    }

    // A base64 character of the picture's first bytes (its PNG header) changed.
    QByteArray damagedPictureHeader()
    {
        static const char base64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        QByteArray copy = m_form;
        copy[m_picture + bounded(44)] = base64[bounded(64)];
        return copy;
    }

private:
    int bounded(qsizetype below) { return m_random.bounded(int(below)); }

    QByteArray m_form;
    QList<std::pair<qsizetype, qsizetype>> m_values;
    qsizetype m_picture;
    QRandomGenerator m_random{20260305};
};

}

// Damaged and hostile copies of the shipped form: each one either reads, and then prepares and
// paints, or is refused as a damaged template; none ends the program or hangs.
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
