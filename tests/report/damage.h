#pragma once

#include "testsupport.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

// Damage done to a file of the report layer's XML, for the fuzz tests of its readers.

// The shipped form (QUORVI_SHIPPED_TEMPLATE) with a small picture laid under it, so that damage can
// reach a PNG header too.
inline QByteArray shippedFormWithPicture()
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
inline const QList<QByteArray> kHostileValues{"2147483647", "-2147483648", "2147483648", "99999999999", "-1",  "0",
                                       "nan",        "inf",         "-inf",       "1e308",       "1e-308", ""};

// Copies of the form, each damaged in one way: a fixed seed makes the same cases on every run.
class Damage
{
public:
    // The form must hold a picture that does not print, whose header the last kind of damage hits.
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

// The rows of a data-driven test of a reader, one column "content": the rounds of each kind of
// damage to the file, then the file cut short at every step of its length.
inline void addDamagedCopies(const QByteArray& file, int rounds, qsizetype cutStep)
{
    QTest::addColumn<QByteArray>("content");
    Damage damage(file);
    for (int n = 0; n < rounds; ++n) {
        QTest::addRow("flip %d", n) << damage.flippedBytes();
        QTest::addRow("insert %d", n) << damage.insertedBytes();
        QTest::addRow("delete %d", n) << damage.deletedBytes();
        QTest::addRow("value %d", n) << damage.hostileValue();
    }
    for (int n = 0; n < 200; ++n)
        QTest::addRow("picture %d", n) << damage.damagedPictureHeader();
    for (qsizetype length = 0; length < file.size(); length += cutStep)
        QTest::addRow("cut at %lld", qlonglong(length)) << file.left(length);
}
