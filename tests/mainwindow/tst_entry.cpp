/*
 * Qt Test cases that drive the entry page with keys, clicks and pick lists, each on a fresh
 * EntryFixture that init builds and StartUp prepares and that cleanup destroys. The run helper
 * turns a semicolon-separated step string into typing, focus moves, paste keys or cut keys. The
 * check helper compares widget texts against name=value pairs. The data-driven tests (cascade,
 * enterMovesTheFocus, payerLookup, itemPick) feed their rows through these helpers, or through
 * whenModal callbacks that act on the dialog a click opens. Afterwards the tests assert texts,
 * focus and that no dialog is left open. Other tests seed tables through the fixture's folder or
 * reopen the DemoDM queries before clicking the page's buttons.
 */
#include "DataMod.h"
#include "Global.h"
#include "dcjkdw.h"
#include "dcwpxx.h"
#include "entryfixture.h"
#include "shell.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>

// The entry page driven as an operator drives it: typing, Enter, the buttons and the pick lists,
// against a real database in a temporary program folder.
class TestEntry : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntryFixture> f;

    // Runs steps such as "Edit29=3;Edit33=3.333;leave Edit8;paste Edit3=1,234.50;cut Edit3".
    void run(const QString& steps)
    {
        // SkipEmptyParts drops the empty pieces a trailing or doubled semicolon would make. Steps
        // run strictly in order, so each one sees the recomputation the earlier ones caused.
        for (const QString& step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (step.startsWith(QLatin1String("leave "))) {
                // Focusing the named widget and then Edit14 gives the named widget a focus-out.
                // The row "leaving the total writes the 0.00 form" depends on that focus-out.
                f->widget(step.mid(6))->setFocus();
                f->widget(QStringLiteral("Edit14"))->setFocus();
                continue;
            }
            if (step.startsWith(QLatin1String("paste ")) || step.startsWith(QLatin1String("cut "))) {
                // section(' ', 1) keeps the text after the first space. Splitting it on '=' gives
                // the widget name and, for a paste, the clipboard text, e.g. "Edit3=1,234.50"
                // gives Edit3 and "1,234.50".
                const QStringList target = step.section(QLatin1Char(' '), 1).split(QLatin1Char('='));
                auto* edit = f->widget<QLineEdit>(target[0]);
                edit->setFocus();
                // Selecting everything means an accepted paste or cut would replace or remove the
                // whole text. The rows expect the old text to stay.
                edit->selectAll();
                if (target.size() > 1)
                    QGuiApplication::clipboard()->setText(target[1]);
                // A step with a clipboard text sends the Paste sequence; a step without one sends
                // Cut.
                QTest::keySequence(edit, target.size() > 1 ? QKeySequence::Paste : QKeySequence::Cut);
                continue;
            }
            // Without '=', indexOf gives -1, so left(-1) and mid(0) both give the whole step.
            // "Edit29=" gives the name Edit29 and an empty value, which the "emptied" rows rely
            // on.
            const qsizetype equals = step.indexOf(QLatin1Char('='));
            f->type(step.left(equals), step.mid(equals + 1));
        }
    }

    // Only the widgets named in expected are checked. The failure message shows both the actual
    // and the expected text.
    void check(const QString& expected)
    {
        for (const QString& pair : expected.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const qsizetype equals = pair.indexOf(QLatin1Char('='));
            const QString name = pair.left(equals);
            QVERIFY2(f->text(name) == pair.mid(equals + 1),
                     qPrintable(QStringLiteral("%1 is \"%2\", expected \"%3\"").arg(name, f->text(name), pair.mid(equals + 1))));
        }
    }

    // Inserts one collection item into x_spmcb. The item pick lists and the typing test read these
    // rows.
    void addItem(const QString& bh, const QString& dw, const QString& mc = QString())
    {
        f->folder.exec(QStringLiteral("insert into x_spmcb(bh,mc,dw) values(:bh,:mc,:dw)"), {{"bh", bh}, {"mc", mc}, {"dw", dw}});
    }

    // Reopens qwycx over the documents dated in 2026, ordered by iid, so its first row is the
    // earliest inserted document. Closing and clearing the SQL first keeps earlier statement text
    // out of the new query.
    void openDocumentList()
    {
        Query& qwycx = DemoDM->qwycx;
        qwycx.close();
        qwycx.clearSql();
        qwycx.addSql(QStringLiteral("select * from wy_djb where drq>= :rq0 and drq<= :rq1 order by iid "));
        qwycx.setParam(QStringLiteral("rq0"), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        qwycx.setParam(QStringLiteral("rq1"), QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
        qwycx.open();
    }

    // Counts the QDialog children of the main window. The tests expect 0 after a modal closes, so
    // no dialog stays behind as a child.
    static int openDialogs() { return Formmain->findChildren<QDialog*>().size(); }

private slots:
    void init()
    {
        // A new fixture per test keeps one test's rows and widget state out of the next test.
        f = std::make_unique<EntryFixture>();
        f->page().StartUp();
    }
    void cleanup() { f.reset(); }

    void cascade_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");
        // A product is rounded half to even to whole fen, as the printed digit boxes round it, and
        // written in the general form; the total and the capitals follow the rounded amounts.
        QTest::newRow("product rounded to fen, general form") << "Edit29=3;Edit33=3.333" << "Edit3=10;Edit8=10;Edit7=壹拾元整";
        QTest::newRow("product just below one yuan") << "Edit29=3;Edit33=0.333" << "Edit3=1;Edit8=1;Edit7=壹元整";
        // 3 × 0.335 gives a product near 1.005 that rounds down to 1.00. The general form writes
        // it as "1".
        QTest::newRow("product whose double lies below the half") << "Edit29=3;Edit33=0.335" << "Edit3=1;Edit8=1;Edit7=壹元整";
        QTest::newRow("product with one decimal left") << "Edit29=3;Edit33=0.45" << "Edit3=1.35;Edit8=1.35;Edit7=壹元叁角伍分";
        // 1 × 0.125 is an exact tie, and half to even keeps 0.12 because 2 is even. Below one yuan
        // the capitals start at 元 with no digit before it.
        QTest::newRow("computed tie rounds half to even") << "Edit29=1;Edit33=0.125" << "Edit3=0.12;Edit8=0.12;Edit7=元壹角贰分";
        // −0.375 ties between −0.37 and −0.38; half to even picks the even 8.
        QTest::newRow("negative computed tie") << "Edit29=-1;Edit33=0.375" << "Edit3=-0.38;Edit8=-0.38;Edit7=负元叁角捌分";
        // The total adds the rounded amounts, 1 + 0.12 + 10 = 11.12.
        QTest::newRow("rounded lines add up") << "Edit29=3;Edit33=0.333;Edit30=1;Edit34=0.125;Edit40=3;Edit41=3.333"
                                              << "Edit3=1;Edit4=0.12;Edit42=10;Edit8=11.12;Edit7=壹拾壹元壹角贰分";
        QTest::newRow("leaving the total writes the 0.00 form") << "Edit29=3;Edit33=3.333;leave Edit8" << "Edit8=10.00;Edit7=壹拾元整";
        QTest::newRow("leaving keeps a rounded tie") << "Edit29=1;Edit33=0.125;leave Edit8" << "Edit8=0.12;Edit7=元壹角贰分";
        // Beyond what a double holds in fen the product stays as the general form writes it.
        QTest::newRow("product in the exponent form") << "Edit29=99999999;Edit33=99999999"
                                                      << "Edit3=9.9999998E15;Edit8=9.9999998E15;Edit7=玖仟玖佰玖拾玖万玖仟玖佰玖拾捌亿元整";
        // 1E10 × 1E10 = 1E20 lies beyond what the fen rounding handles, so it is shown unrounded.
        QTest::newRow("product beyond the rounding's range") << "Edit29=1E10;Edit33=1E10" << "Edit3=1E20;Edit8=1E20;Edit7=壹万亿亿元整";
        // A typed amount fills the total in the 0.00 form at once, while a computed product leaves
        // it in the general form.
        QTest::newRow("typed amount gives a 0.00 total") << "Edit3=12" << "Edit3=12;Edit8=12.00;Edit7=壹拾贰元整";
        QTest::newRow("whole product") << "Edit29=2;Edit33=0.5" << "Edit3=1;Edit8=1;Edit7=壹元整";
        QTest::newRow("typed tie rounds half to even") << "Edit3=0.125" << "Edit8=0.12;Edit7=元壹角贰分";
        QTest::newRow("typed amount stays as typed") << "Edit3=1.005" << "Edit3=1.005;Edit8=1.00;Edit7=壹元整";
        // Each amount is rounded to fen before adding: 2.675 becomes 2.67 and 0.125 becomes 0.12,
        // giving 2.79. Adding first would give 2.80.
        QTest::newRow("typed amounts add up as printed") << "Edit3=2.675;Edit42=0.125" << "Edit3=2.675;Edit42=0.125;Edit8=2.79;Edit7=贰元柒角玖分";
        // Worked total: 1×10 + 2×20 + 3×30 + 4×40 + 5×50 = 10 + 40 + 90 + 160 + 250 = 550.
        QTest::newRow("every line adds up") << "Edit29=1;Edit33=10;Edit30=2;Edit34=20;Edit31=3;Edit35=30;Edit32=4;Edit36=40;Edit40=5;Edit41=50"
                                            << "Edit3=10;Edit4=40;Edit5=90;Edit6=160;Edit42=250;Edit8=550;Edit7=伍佰伍拾元整";
        QTest::newRow("letter in line 2 stops at line 2")
            << "Edit29=2;Edit33=3;Edit30=1;Edit34=5;Edit40=1;Edit41=1;Edit30=1a" << "Edit3=6;Edit4=5;Edit42=1;Edit8=12;Edit30=1a";
        QTest::newRow("emptied quantity comes back as 0") << "Edit29=5;Edit29=" << "Edit29=0;Edit3=0";
        QTest::newRow("emptied price comes back as 0") << "Edit41=" << "Edit41=0";
        QTest::newRow("emptied amount stays empty, total stays") << "Edit3=7;Edit3=" << "Edit3=;Edit8=7.00";
        // An amount typed on a line without quantity and price stays; a line with either follows them.
        QTest::newRow("quantity overwrites its own line's typed amount only") << "Edit3=50;Edit42=8;Edit29=2"
                                                                             << "Edit3=0;Edit42=8;Edit8=8;Edit7=捌元整";
        QTest::newRow("typed fee, then a priced line") << "Edit3=12;Edit30=3;Edit34=2"
                                                       << "Edit3=12;Edit4=6;Edit8=18;Edit7=壹拾捌元整";
        QTest::newRow("typed fee, then a quantity alone") << "Edit3=12;Edit30=3" << "Edit3=12;Edit4=0;Edit8=12;Edit7=壹拾贰元整";
        QTest::newRow("typed tie counts to the fen beside a priced line") << "Edit3=0.125;Edit30=1;Edit34=1"
                                                                          << "Edit3=0.125;Edit4=1;Edit8=1.12;Edit7=壹元壹角贰分";
        QTest::newRow("priced line follows over its typed amount") << "Edit29=2;Edit33=5;Edit3=9;Edit41=1"
                                                                   << "Edit3=10;Edit42=0;Edit8=10;Edit7=壹拾元整";
        QTest::newRow("amount filter drops letters") << "Edit3=1x2;Edit42=3y" << "Edit3=12;Edit42=3;Edit8=15.00";
        QTest::newRow("negative amount") << "Edit3=-5" << "Edit8=-5.00;Edit7=负伍元整";
        // A lone "-" is no number, so the total keeps the 7.00 it had before.
        QTest::newRow("a lone sign stops the sum") << "Edit3=7;Edit4=-" << "Edit4=-;Edit8=7.00";
        // 8.20 is 7 + 1.2, the total the text held before the second point was typed.
        QTest::newRow("two points stop the sum") << "Edit3=7;Edit5=1.2.3" << "Edit5=1.2.3;Edit8=8.20";
        QTest::newRow("paste key is refused") << "Edit3=7;paste Edit3=1,234.50" << "Edit3=7;Edit8=7.00";
        QTest::newRow("cut key is refused") << "Edit3=7;cut Edit3" << "Edit3=7;Edit8=7.00";
        // The full-width stop is dropped rather than read as a decimal point, so "1。5" becomes 15.
        QTest::newRow("input method punctuation is dropped") << "Edit3=1。5" << "Edit3=15;Edit8=15.00";
    }
    void cascade()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        run(steps);
        check(expected);
    }

    // With an empty table the new document number is 1.
    void newDocumentNumbers()
    {
        QCOMPARE(f->text("Edit13"), QStringLiteral("1")); // empty table
        for (int xh = 1; xh <= 10; ++xh)
            f->addDocument(xh);
        // With documents 1–9 left, the next number is the highest stored plus one, so 10 again.
        f->folder.exec(QStringLiteral("delete from wy_djb where xh= 10"));
        f->page().BitBtn1->click();
        QCOMPARE(f->text("Edit13"), QStringLiteral("10")); // a deleted highest number comes again
        f->page().BitBtn1->click();
        QCOMPARE(f->text("Edit13"), QStringLiteral("10")); // not reserved
    }

    void newDocumentEmptiesTheFormAndKeepsTheRest()
    {
        // kjy and jsry are the settings a new document copies into Edit9 and Edit12, as the second
        // check shows.
        GlobalSettings->kjy = QStringLiteral("会计甲");
        GlobalSettings->jsry = QStringLiteral("收款人乙");
        f->addPayer(QStringLiteral("中国银行"), QStringLiteral("zgyh"));
        f->form().FillPayerList();
        // Fills quantity, price, a line-5 item, a typed amount, remark, receipt number, payer and
        // date. The new-document click must empty all of them.
        run("Edit29=2;Edit33=3;Edit38=x;Edit42=9;Edit14=note;Edit2=M1;ComboBox1=someone;Edit1=2020-01-01");
        f->form().ComboBox2.setText(QStringLiteral("content"));
        // The payment method and ccbb1 are set here to show that a new document keeps them.
        f->page().methods[2]->setChecked(true);
        f->page().ccbb1->setChecked(true);
        f->page().BitBtn1->click();
        // The date becomes 2026-03-05, the same day dateButtonPicksToday picks as today.
        check("Edit3=0;Edit4=0;Edit42=0;Edit8=0;Edit7=;Edit29=0;Edit33=0;Edit38=;Edit14=;Edit2=;ComboBox1=;"
              "Edit1=2026-03-05;Edit13=1;ComboBox2=");
        check("Edit9=会计甲;Edit12=收款人乙;Edit10=;Edit11=");
        QCOMPARE(f->page().ComboBox1->count(), 1); // the list stays
        QVERIFY(f->page().methods[2]->isChecked());
        QVERIFY(f->page().ccbb1->isChecked());
        // A second new document runs no line computation: amounts and total stay empty.
        f->page().BitBtn1->click();
        check("Edit3=;Edit42=;Edit8=;Edit7=;Edit29=0");
    }

    void loadingAStoredForm()
    {
        // Document 7 carries a full form. jffs "支票" must select methods[1] and set PaymentMethod
        // to 1.
        f->addDocument(7, {{"jkdw", "长沙市财政局"}, {"sddh", "S-9"}, {"sl1", 2.0}, {"dj1", 50.0}, {"je1", 100.0}, {"hjje", 100.0},
                        {"jffs", "支票"}, {"bh1", "工本费"}, {"sflb6", "件"}, {"kj", "甲"}, {"jsr", "乙"}, {"kxnr1", "内容"},
                        {"bz", "备注一"}});
        f->addDocument(8, {{"je1", 80.0}, {"hjje", 80.0}, {"jffs", "unknown"}});
        openDocumentList();
        // A new form is made first, and then the current qwycx row is loaded over it.
        f->page().BitBtn1Click();
        f->page().LoadDocumentToEntry();
        check("ComboBox1=长沙市财政局;Edit1=2026-03-01;Edit2=S-9;Edit13=7;ComboBox2=内容;Edit29=2;Edit33=50;Edit3=100;"
              "Edit8=100;Edit7=壹佰元整;Edit14=备注一;Edit9=甲;Edit12=乙;ComboBox6=件;Edit25=工本费;Edit42=0");
        QVERIFY(f->page().methods[1]->isChecked());
        QCOMPARE(f->form().PaymentMethod, 1);

        // Moves the document list to document 8, whose method text matches no button.
        DemoDM->qwycx.next();
        f->page().BitBtn1Click();
        f->page().LoadDocumentToEntry();
        check("Edit3=80;Edit8=80;Edit13=8");
        QVERIFY(f->page().methods[1]->isChecked()); // an unknown method leaves the last one
        f->page().BitBtn1Click();
        QCOMPARE(f->form().PaymentMethod, 1); // and every new form keeps it
    }

    void enterMovesTheFocus_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // Each pair names the widget that has the focus and the widget Return must move it to.
        const std::pair<const char*, const char*> moves[] = {
            {"Edit1", "Edit2"},      {"Edit2", "Edit25"},      {"ComboBox6", "Edit3"}, {"ComboBox9", "Edit6"},
            {"ComboBox11", "Edit42"}, {"Edit3", "Edit4"},      {"Edit5", "Edit6"},     {"Edit6", "Edit8"},
            {"Edit42", "Edit8"},     {"Edit8", "Edit14"},
        };
        for (const auto& [from, to] : moves)
            QTest::newRow(from) << from << to;
    }
    void enterMovesTheFocus()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QWidget* start = f->widget(from);
        start->setFocus();
        // The key goes to whatever holds the focus after setFocus, which may be a child such as a
        // combo box's line edit.
        QTest::keyClick(f->focused(), Qt::Key_Return);
        QCOMPARE(f->focused(), f->widget(to));
        QCOMPARE(f->text(from), from == QLatin1String("Edit1") ? QStringLiteral("2026-03-05") : f->text(from));
    }

    void enterInTheRemarkSaves()
    {
        shell::Script script;
        // The spy counts clicks of the save button, so Return in the remark must click it exactly
        // once.
        QSignalSpy saved(f->page().BitBtn3, &QPushButton::clicked);
        f->widget("Edit14")->setFocus();
        QTest::keyClick(f->widget("Edit14"), Qt::Key_Return);
        QCOMPARE(saved.size(), 1);
        // With no payer typed, the save stops at its first check and only that message is
        // recorded.
        QCOMPARE(script.texts(), QStringList{QStringLiteral("交款单位不能为空！")}); // the save's first check
    }

    void tabOrderFollowsTheForm()
    {
        const QStringList expected{"ComboBox1", "Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8",
                                   "Edit12", "BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "Edit13", "Edit14", "ComboBox6",
                                   "ComboBox7", "ComboBox8", "ComboBox9", "Edit25", "Edit26", "Edit27", "Edit28", "Edit29",
                                   "Edit30", "Edit31", "Edit32", "Edit33", "Edit34", "Edit35", "Edit36", "BitBtn29",
                                   "BitBtn30", "BitBtn31", "BitBtn32", "Edit38", "BitBtn33", "Edit40", "ComboBox11",
                                   "Edit41", "Edit42", "ccbb1", "BitBtn39"};
        // The focus chain is circular. The walk keeps visible, tab-focusable, named widgets and
        // skips Qt's internal "qt_" children, until it holds as many names as expected.
        QStringList seen;
        QWidget* w = f->widget("ComboBox1");
        while (seen.size() < expected.size()) {
            if (w->isVisibleTo(Formmain) && (w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty()
                && !w->objectName().startsWith(QLatin1String("qt_")))
                seen << w->objectName();
            w = w->nextInFocusChain();
        }
        QCOMPARE(seen, expected);
    }

    void dateButtonPicksToday()
    {
        QPushButton* button = f->page().BitBtn20;
        // The date button stays hidden while Edit1 holds today's date and shows once another date
        // is typed.
        QVERIFY(!button->isVisible());
        f->type(QStringLiteral("Edit1"), QStringLiteral("2020-01-01"));
        QVERIFY(button->isVisible());
        // The callback accepts the picker when it opens modally, as pressing its OK would.
        whenModal([](QWidget* picker) { QMetaObject::invokeMethod(picker, "accept"); });
        button->click();
        QCOMPARE(f->text("Edit1"), QStringLiteral("2026-03-05"));
        QCOMPARE(f->focused(), f->widget("Edit2"));
        QVERIFY(!button->isVisible());
        QCOMPARE(openDialogs(), 0);
    }

    void payerLookup_data()
    {
        QTest::addColumn<QString>("typed");
        // Row indexes refer to the pick list in insertion order: 中国工商银行, 中国银行, 长沙市财政局, Acme Ltd.
        QTest::addColumn<int>("pickRow"); // -1: no pick list expected; -2: the list is cancelled
        QTest::addColumn<QString>("result");
        QTest::newRow("initials of one payer") << "zssczj" << -1 << "长沙市财政局";
        // Capitals still match the stored lower-case initials zssczj.
        QTest::newRow("initials in capitals") << "SCZ" << -1 << "长沙市财政局";
        QTest::newRow("part of a name") << "工商" << -1 << "中国工商银行";
        // Acme Ltd has null initials, so it is matched through its name, regardless of letter
        // case.
        QTest::newRow("payer without initials, by name") << "acme" << -1 << "Acme Ltd";
        QTest::newRow("nobody: the typed text stays") << "新单位" << -1 << "新单位";
        // "zg" begins both zggsyh and zgyh, so a list opens, and its row 1 is 中国银行.
        QTest::newRow("several: second one picked") << "zg" << 1 << "中国银行";
        QTest::newRow("several: cancelled") << "zg" << -2 << "";
        // An empty text lists all four payers; row 3 is Acme Ltd.
        QTest::newRow("empty text lists every payer") << "" << 3 << "Acme Ltd";
    }
    void payerLookup()
    {
        QFETCH(QString, typed);
        QFETCH(int, pickRow);
        QFETCH(QString, result);
        f->addPayer(QStringLiteral("中国工商银行"), QStringLiteral("zggsyh"));
        f->addPayer(QStringLiteral("中国银行"), QStringLiteral("zgyh"));
        f->addPayer(QStringLiteral("长沙市财政局"), QStringLiteral("zssczj"));
        f->addPayer(QStringLiteral("Acme Ltd"), QVariant());
        bool listShown = false;
        // A callback is registered only when a list is expected. listShown then proves that the
        // list was opened exactly when expected.
        if (pickRow != -1) {
            whenModal([&](QWidget* dialog) {
                auto* pickList = qobject_cast<TFormdcjkdw*>(dialog);
                QVERIFY(pickList);
                listShown = true;
                if (pickRow == -2) {
                    pickList->BitBtn2->click();
                    return;
                }
                pickList->DBGrid1->setCurrentIndex(pickList->DBGrid1->model()->index(pickRow, 0));
                pickList->DBGrid1->setFocus();
                QTest::keyClick(pickList->DBGrid1, Qt::Key_Return); // Enter in the grid takes the row
            });
        }
        f->type(QStringLiteral("ComboBox1"), typed);
        // Return in the combo's line edit starts the lookup. Every outcome must then move the
        // focus to Edit2.
        QTest::keyClick(f->page().ComboBox1->lineEdit(), Qt::Key_Return);
        QCOMPARE(listShown, pickRow != -1);
        QCOMPARE(f->text("ComboBox1"), result);
        QCOMPARE(f->focused(), f->widget("Edit2"));
        QCOMPARE(openDialogs(), 0);
    }

    // The wheel turns a payer or unit box only while it has the focus.
    void wheelChangesOnlyAFocusedBox()
    {
        f->addPayer(QStringLiteral("甲单位"), QStringLiteral("jdw"));
        f->addPayer(QStringLiteral("乙单位"), QStringLiteral("ydw"));
        f->form().FillPayerList();
        f->form().ComboBox1.setText(QStringLiteral("甲单位"));
        auto turn = [this] {
            QComboBox* box = f->page().ComboBox1;
            // An angle delta of −120 is one wheel notch downwards, delivered straight to the box
            // at (5, 5).
            QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
        };
        f->widget("Edit2")->setFocus();
        // Without the focus the box neither changes its text nor takes the focus from Edit2.
        turn();
        QCOMPARE(f->form().ComboBox1.text(), QStringLiteral("甲单位"));
        QCOMPARE(f->focused(), f->widget("Edit2"));
        f->page().ComboBox1->setFocus();
        // With the focus, one notch moves from 甲单位 to the next payer in the list, 乙单位.
        turn();
        QCOMPARE(f->form().ComboBox1.text(), QStringLiteral("乙单位"));
    }

    void typingAfterAPickReplacesTheZero()
    {
        addItem(QStringLiteral("工本费"), QStringLiteral("本"));
        // BitBtn1 confirms the pick list's current row, here the only item.
        whenModal([](QWidget* dialog) { qobject_cast<TFormdcwpxx*>(dialog)->BitBtn1->click(); });
        f->page().lines[0].pick->click();
        // The quantity shows 0 after a pick. Typing "2" must yield "2", not "02" or "20".
        QTest::keyClicks(f->focused(), QStringLiteral("2"));
        check("Edit29=2;Edit25=工本费;ComboBox6=本");
    }

    void itemPickWithoutItemsSaysSo()
    {
        shell::Script script;
        f->page().lines[0].pick->click();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("没有查询到您需要的数据！")});
        // After the "nothing found" message, the item query is closed again and no dialog is
        // shown.
        QVERIFY(!DemoDM->qdcwp.active());
        QCOMPARE(openDialogs(), 0);
    }

    void itemPick_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("expected");
        // Row 1 of the full list is 管理费. The pick empties the line's content box and sets its
        // quantity to 0.
        QTest::newRow("line 1, second of the full list") << 0 << "" << 1 << true << "Edit25=管理费;ComboBox6=次;ComboBox2=;Edit29=0";
        QTest::newRow("line 5 with a search") << 4 << "证" << 0 << true << "Edit38=证书费;ComboBox11=件";
        // "zs" matches the mc text of 证书费 only.
        QTest::newRow("search by the second text") << 1 << "zs" << 0 << true << "Edit26=证书费;ComboBox7=件;ComboBox3=";
        // No item contains "none", so BitBtn1 confirms an empty list and empty texts are written.
        QTest::newRow("empty search result takes empty texts") << 2 << "none" << 0 << true << "Edit27=;ComboBox8=;ComboBox4=";
        QTest::newRow("cancelled") << 3 << "" << 0 << false << "Edit28=old;ComboBox9=old;ComboBox5=content";
    }
    void itemPick()
    {
        QFETCH(int, line);
        QFETCH(QString, search);
        QFETCH(int, row);
        QFETCH(bool, confirm);
        QFETCH(QString, expected);
        addItem(QStringLiteral("证书费"), QStringLiteral("件"), QStringLiteral("zs"));
        addItem(QStringLiteral("工本费"), QStringLiteral("本"));
        addItem(QStringLiteral("管理费"), QStringLiteral("次"));
        EntryForm& form = f->form();
        // Preset texts show which fields a pick overwrites; a cancel must leave them as they are.
        for (TextField* field : {&form.Edit25, &form.Edit26, &form.Edit27, &form.Edit28, &form.ComboBox8, &form.ComboBox9})
            field->setText(QStringLiteral("old"));
        for (TextField* field : {&form.ComboBox2, &form.ComboBox3, &form.ComboBox4, &form.ComboBox5})
            field->setText(QStringLiteral("content"));
        QStringList listed;
        whenModal([&](QWidget* dialog) {
            auto* items = qobject_cast<TFormdcwpxx*>(dialog);
            QVERIFY(items);
            QAbstractItemModel* model = items->DBGrid1->model();
            // The list is read before any search, so listed holds the full list's order.
            for (int r = 0; r < model->rowCount(); ++r)
                listed << model->index(r, 0).data().toString();
            if (!search.isEmpty()) {
                items->Edit1->setText(search);
                items->BitBtn3->click();
            }
            // A double click on the row confirms it. When the search leaves too few rows, BitBtn1
            // confirms with no row.
            if (confirm && model->rowCount() > row) {
                items->DBGrid1->setCurrentIndex(model->index(row, 0));
                QTest::mouseDClick(items->DBGrid1->viewport(), Qt::LeftButton, {},
                                   items->DBGrid1->visualRect(model->index(row, 0)).center());
            } else if (confirm) {
                items->BitBtn1->click();
            } else {
                items->BitBtn2->click();
            }
        });
        f->page().lines[line].pick->click();
        QCOMPARE(listed, QStringList({"工本费", "管理费", "证书费"})); // ordered by the item text
        check(expected);
        if (confirm)
            QCOMPARE(f->focused(), static_cast<QWidget*>(f->page().lines[line].quantity));
        QVERIFY(!DemoDM->qdcwp.active());
        QCOMPARE(openDialogs(), 0);
    }
};

// Creates the application object and runs each private slot, with init and cleanup around every
// test.
QTEST_MAIN(TestEntry)
#include "tst_entry.moc"
