#include "Amounts.h"
#include "QueryPage.h"
#include "entryfixture.h"
#include "rtl.h"
#include "shell.h"
#include "testsupport.h"

#include <QAction>
#include <QPushButton>

namespace {

// The money of a stored form: quantity, price and amount of each line, and the total.
struct StoredLine
{
    double sl, dj, je;
};
using StoredMoney = QList<StoredLine>; // lines 1 to 5

const char* const kAmountFields[] = {"Edit3", "Edit4", "Edit5", "Edit6", "Edit42"};

}
Q_DECLARE_METATYPE(StoredMoney)

// A stored form comes back as it was stored, whatever its lines' quantities and prices: through
// 修改 onto the entry page and into a save of it unchanged, and through 批量打印 and 批量生成PDF into
// the print buffer that the paper and the PDF are made from.
class TestStoredForms : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntryFixture> f;
    std::unique_ptr<shell::Script> script;

    QueryPage& page() const { return *Formmain->records; }

    void store(int xh, const StoredMoney& lines, double hjje)
    {
        QVariantMap columns{{"jkdw", "长沙市财政局"}, {"bh1", "工本费"}, {"hjje", hjje}, {"jffs", "现金"}};
        for (int line = 1; line <= 5; ++line) {
            columns.insert(QStringLiteral("sl%1").arg(line), lines[line - 1].sl);
            columns.insert(QStringLiteral("dj%1").arg(line), lines[line - 1].dj);
            columns.insert(QStringLiteral("je%1").arg(line), lines[line - 1].je);
        }
        f->addDocument(xh, columns);
    }

    // The amounts and the total of a row of the table, as the program reads them back.
    QStringList money(const QString& table, int xh) const
    {
        const QHash<QString, QString> row =
            f->firstRow(QStringLiteral("select je1,je2,je3,je4,je5,hjje from %1 where xh=%2").arg(table).arg(xh));
        QStringList texts;
        for (const char* column : {"je1", "je2", "je3", "je4", "je5", "hjje"})
            texts << row.value(QLatin1String(column));
        return texts;
    }

    // The stored amounts and total as texts: as stored, or to the fen, as the digit boxes print them
    // and a save stores them.
    enum class Money { AsStored, ToFen };
    static QStringList moneyTexts(const StoredMoney& lines, double hjje, Money money)
    {
        const auto text = [money](double value) {
            return rtl::FloatToStr(money == Money::ToFen ? RoundToFen(value) : value);
        };
        QStringList texts;
        for (const StoredLine& line : lines)
            texts << text(line.je);
        return texts << text(hjje);
    }

    // What the print buffer holds for the stored money: a zero amount of line 5 prints nothing.
    static QStringList buffered(const StoredMoney& lines, double hjje)
    {
        QStringList texts = moneyTexts(lines, hjje, Money::ToFen);
        if (texts[4] == QLatin1String("0"))
            texts[4].clear();
        return texts;
    }

    QStringList entryMoney() const
    {
        QStringList texts;
        for (const char* field : kAmountFields)
            texts << f->text(QLatin1String(field));
        return texts << f->text(QStringLiteral("Edit8"));
    }

    void listAll()
    {
        page().BitBtn6Click();
        QVERIFY(DemoDM->qwycx.hasRows());
    }

private slots:
    void init()
    {
        f = std::make_unique<EntryFixture>();
        f->startUpPages();
        script = std::make_unique<shell::Script>();
    }
    void cleanup()
    {
        script.reset();
        f.reset();
    }

    void changeAndSaveUnchanged_data()
    {
        QTest::addColumn<StoredMoney>("lines");
        QTest::addColumn<double>("hjje");
        QTest::addColumn<QString>("capitals");
        const StoredLine none{0, 0, 0};
        QTest::newRow("typed amounts only") << StoredMoney{{0, 0, 80}, none, none, {0, 0, -50.5}, none} << 29.5
                                            << "贰拾玖元伍角整";
        QTest::newRow("quantity × price only") << StoredMoney{{2, 50, 100}, none, none, none, {3, 0.45, 1.35}} << 101.35
                                               << "壹佰零壹元叁角伍分";
        QTest::newRow("typed beside priced") << StoredMoney{{0, 0, 88888.88}, {3, 302.5, 907.5}, none, none, none}
                                             << 89796.38 << "捌万玖仟柒佰玖拾陆元叁角捌分";
        QTest::newRow("amount typed over quantity × price") << StoredMoney{{2, 5, 9}, none, none, none, none} << 9.0
                                                            << "玖元整";
        QTest::newRow("typed line 5 amount") << StoredMoney{{1, 3, 3}, none, none, none, {0, 0, 12.5}} << 15.5
                                             << "壹拾伍元伍角整";
        // A version that kept products unrounded stored them so; the page shows them as stored.
        QTest::newRow("stored unrounded by an earlier version")
            << StoredMoney{{0, 0, 0.125}, {3, 0.335, 1.005}, none, {0, 0, -50.5}, none} << -49.37 << "负肆拾玖元叁角柒分";
    }

    // 修改 shows the stored amounts, total and capitals; 保存 without a change stores that money again.
    void changeAndSaveUnchanged()
    {
        QFETCH(StoredMoney, lines);
        QFETCH(double, hjje);
        QFETCH(QString, capitals);
        store(2, lines, hjje);
        listAll();
        page().BitBtn7->click();
        QCOMPARE(entryMoney(), moneyTexts(lines, hjje, Money::AsStored));
        QCOMPARE(f->text(QStringLiteral("Edit7")), capitals);
        for (int line = 0; line < 5; ++line) {
            QCOMPARE(f->form().line(line).quantity->text(), rtl::FloatToStr(lines[line].sl));
            QCOMPARE(f->form().line(line).price->text(), rtl::FloatToStr(lines[line].dj));
        }

        f->page().BitBtn3->click();
        QCOMPARE(script->texts(), QStringList());
        QCOMPARE(money(QStringLiteral("wy_djb"), 2), moneyTexts(lines, hjje, Money::AsStored));
    }

    // Money the operator changes on a loaded form goes to the fen, as on a new form; the amounts left
    // alone keep their stored value, and the total follows the printed amounts.
    void changedMoneyGoesToTheFen_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("saved"); // je1 to je5, hjje
        QTest::newRow("an amount typed") << "Edit5" << "2.675"
                                         << QStringList{"0.125", "1.005", "2.67", "-50.5", "0", "-46.71"};
        QTest::newRow("an amount typed again as loaded") << "Edit3" << "0.125"
                                                         << QStringList{"0.125", "1.005", "0", "-50.5", "0", "-49.38"};
        QTest::newRow("a priced line's quantity") << "Edit30" << "2"
                                                  << QStringList{"0.125", "0.67", "0", "-50.5", "0", "-49.71"};
    }
    void changedMoneyGoesToTheFen()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QStringList, saved);
        const StoredLine none{0, 0, 0};
        store(2, {{0, 0, 0.125}, {3, 0.335, 1.005}, none, {0, 0, -50.5}, none}, -49.37);
        listAll();
        page().BitBtn7->click();
        f->type(field, typed);
        f->page().BitBtn3->click();
        QCOMPARE(script->texts(), QStringList());
        QCOMPARE(money(QStringLiteral("wy_djb"), 2), saved);
    }

    // 新增 after 修改 starts a form of its own: the money typed there goes to the fen, even where it
    // reads as the loaded form's did.
    void newFormAfterChange()
    {
        store(2, {{0, 0, 0.125}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0.125);
        listAll();
        page().BitBtn7->click();
        f->page().BitBtn1->click();
        f->form().ComboBox1.setText(QStringLiteral("长沙市财政局"));
        f->form().Edit25.setText(QStringLiteral("工本费"));
        f->type(QStringLiteral("Edit3"), QStringLiteral("0.125"));
        const QString number = f->text(QStringLiteral("Edit13"));
        f->page().BitBtn3->click();
        QCOMPARE(script->texts(), QStringList());
        QCOMPARE(money(QStringLiteral("wy_djb"), number.toInt()), (QStringList{"0.12", "0", "0", "0", "0", "0.12"}));
    }

    // Batch print and batch PDF put the stored money into the print buffer, after a form whose every
    // line is priced.
    void batchOutput_data()
    {
        changeAndSaveUnchanged_data();
    }
    void batchOutput()
    {
        QFETCH(StoredMoney, lines);
        QFETCH(double, hjje);
        store(1, {{4, 25, 100}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 104); // every line priced
        store(2, lines, hjje);
        listAll();
        whenModal([](QWidget* preview) { preview->close(); });
        page().MenuItem1->trigger();
        QCOMPARE(script->texts(), QStringList());
        QCOMPARE(money(QStringLiteral("wy_djb_bb"), 2), buffered(lines, hjje));

        // Batch PDF empties the buffer before each form: it keeps the last listed, form 2.
        page().MenuItem3->trigger();
        QCOMPARE(script->texts(), QStringList());
        QCOMPARE(money(QStringLiteral("wy_djb_bb"), 2), buffered(lines, hjje));
    }
};

QTEST_MAIN(TestStoredForms)
#include "tst_storedforms.moc"
