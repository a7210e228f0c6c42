#include "samplerows.h"

#include <QRegularExpression>

ReportRow sampleRow(const ReportTemplate& form, int number, const QString& payer)
{
    ReportRow row;
    static const QRegularExpression field(QStringLiteral("\\[([a-z0-9_]+)\\]"));
    for (const TemplateItem& item : form.items)
        for (const QRegularExpressionMatch& match : field.globalMatch(item.text))
            row.insert(match.captured(1), QString());
    row.insert(QStringLiteral("gsbt"), QStringLiteral("非税收入一般缴款书"));
    row.insert(QStringLiteral("xh"), QString::number(number));
    row.insert(QStringLiteral("jkdw"), payer);
    row.insert(QStringLiteral("nf"), QStringLiteral("2024"));
    row.insert(QStringLiteral("yf"), QStringLiteral("05"));
    row.insert(QStringLiteral("rq"), QStringLiteral("01"));
    row.insert(QStringLiteral("bh1"), QStringLiteral("工本费"));
    row.insert(QStringLiteral("dw1"), QStringLiteral("件"));
    row.insert(QStringLiteral("sl1"), QStringLiteral("3"));
    row.insert(QStringLiteral("dj1"), QStringLiteral("12.50"));
    row.insert(QStringLiteral("cn"), QStringLiteral("叁拾柒元伍角整"));
    row.insert(QStringLiteral("jsr"), QStringLiteral("张三"));
    return row;
}
