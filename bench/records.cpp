// Speed of the query page on a database with years of stored forms: the finds, the page switch's
// list and the list export to a worksheet.
//   quorvi-bench-records [stored forms, default 100000]
// A find (the list and the sum) is measured beside the same two statements run by the sqlcipher
// command-line tool on the same file, with the same values written into the statements; the tool
// reads and prints every row, as the list holds every row. The export of 65535 forms is measured
// beside writing the same bytes record by record with plain file writes. Each figure is a median
// of several runs; the ratios travel between machines better than the absolute times.

#include "DBGridEh.h"
#include "DataMod.h"
#include "QueryPage.h"
#include "SaveGridAsXls.h"
#include "generate.h"
#include "programfolder.h"
#include "shell.h"
#include "timing.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>

namespace {

constexpr int kPayers = 3000;
constexpr double kFindTarget = 1.5;   // at most this many times the command-line tool's time
constexpr double kExportTarget = 3;   // at most this many times the plain writes' time

struct Filters
{
    const char* name;
    QString payer, manual, from, to;
};

// The find's two statements with the filters' values written in, for the command-line tool.
QString toolScript(const Filters& filters)
{
    const QString payer = QStringLiteral("'%1%'").arg(filters.payer);
    QString where = QStringLiteral(" where (pyzjh like %1 or jkdw like %1 ) ").arg(payer);
    if (!filters.manual.isEmpty())
        where += QStringLiteral(" and sddh= '%1' ").arg(filters.manual);
    if (!filters.from.isEmpty())
        where += QStringLiteral(" and drq>= '%1 00:00:00' ").arg(filters.from);
    if (!filters.to.isEmpty())
        where += QStringLiteral(" and drq<= '%1 00:00:00' ").arg(filters.to);
    return QStringLiteral("PRAGMA key = '%1';\nselect * from wy_djb%2 order by iid ;\nselect sum(hjje) as expr1001 from wy_djb%2;\n")
        .arg(kDefaultDatabasePassword, where);
}

double toolMs(const QString& database, const QString& script)
{
    return medianMs(
        5, [](int) {},
        [&] {
            QProcess tool;
            tool.setStandardOutputFile(QProcess::nullDevice());
            tool.start(QStringLiteral("sqlcipher"), {database});
            tool.write(script.toUtf8());
            tool.closeWriteChannel();
            tool.waitForFinished(-1);
        });
}

void printRatio(const char* name, double ms, double anchorMs, double target)
{
    std::printf("%-44s %9.1f ms  anchor %9.1f ms  %5.2f x  %s\n", name, ms, anchorMs, ms / anchorMs,
                ms / anchorMs <= target ? "met" : "missed");
}

// The list written again with one plain write per record of the file the export made.
double plainWritesMs(const QByteArray& bytes, const QString& fileName)
{
    return medianMs(
        5, [](int) {},
        [&] {
            QFile file(fileName);
            if (!file.open(QIODevice::WriteOnly))
                return;
            for (qsizetype at = 0; at + 4 <= bytes.size();) {
                const qsizetype length = 4 + qFromLittleEndian<quint16>(bytes.constData() + at + 2);
                file.write(bytes.constData() + at, length);
                at += length;
            }
        });
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int forms = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 100000;

    ProgramFolder folder;
    AddStoredForms(DemoDM->democnn, forms, kPayers);
    const QString database = folder.file(kDatabaseFileName);
    std::printf("%d stored forms, %d payer units\n", forms, kPayers);

    shell::Script boxes;
    QueryPage page(nullptr, nullptr, [] {});
    const QList<Filters> finds{
        {"find: payer initials csdw12", QStringLiteral("csdw12"), {}, {}, {}},
        {"find: payer name 测试单位7", QStringLiteral("测试单位7"), {}, {}, {}},
        {"find: manual number S4711", {}, QStringLiteral("S4711"), {}, {}},
        {"find: one quarter of dates", {}, {}, QStringLiteral("2025-01-01"), QStringLiteral("2025-03-31")},
        {"find: all filters", QStringLiteral("csdw1"), QStringLiteral("S4711"), QStringLiteral("2024-01-01"),
         QStringLiteral("2026-12-31")},
        {"find: every form", {}, {}, {}, {}},
    };
    for (const Filters& filters : finds) {
        page.Edit15->setText(filters.payer);
        page.Edit16->setText(filters.manual);
        page.Edit17->setText(filters.from);
        page.Edit18->setText(filters.to);
        const double ms = medianMs(5, [](int) {}, [&] { page.BitBtn6Click(); });
        printRatio(filters.name, ms, toolMs(database, toolScript(filters)), kFindTarget);
        std::printf("%44s %d forms\n", "", DemoDM->qwycx.recordCount());
    }

    // The page switch: "从" 2025-01-31 lists from 2025-01-01.
    page.Edit17->setText(QStringLiteral("2025-01-31"));
    page.Edit18->setText(QStringLiteral("2025-12-31"));
    const double switchMs = medianMs(5, [](int) {}, [&] { page.ShowDateWindow(); });
    const QString switchScript = QStringLiteral("PRAGMA key = '%1';\nselect * from wy_djb where drq>= '2025-01-01 00:00:00' "
                                                "and drq<= '2025-12-31 00:00:00' order by iid ;\n")
                                     .arg(kDefaultDatabasePassword);
    printRatio("page switch: the list of eleven months", switchMs, toolMs(database, switchScript), kFindTarget);
    std::printf("%44s %d forms\n", "", DemoDM->qwycx.recordCount());

    // The export of the largest list a worksheet takes.
    DemoDM->qwycx.setSql(QStringLiteral("select * from wy_djb where iid <= %1 order by iid").arg(kMaxXlsRecords));
    DemoDM->qwycx.open();
    QTemporaryDir out;
    const QString sheet = out.filePath(QStringLiteral("list.xls"));
    const double exportMs = medianMs(
        3, [&](int) { boxes.answerFileName(sheet); }, [&] { SaveGridAsXls(DemoDM->qwycx, page.DBGrid1); });
    const QByteArray bytes = [&] {
        QFile file(sheet);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    printRatio("export of 65535 forms", exportMs, plainWritesMs(bytes, out.filePath(QStringLiteral("plain.xls"))),
               kExportTarget);
    std::printf("%44s %lld bytes\n", "", qint64(bytes.size()));
    return 0;
}
