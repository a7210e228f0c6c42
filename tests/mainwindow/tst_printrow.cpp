/*
 * Tests the print buffer rows that the print and print2 buttons write from the entry page. Each
 * test function gets a fresh EntryFixture with the page started and a payer set, fills fields of
 * the form, clicks one of the buttons and reads the row back from wy_djb_bb. The boxes helper
 * turns the eight digit or capital columns of an amount into one string to compare. BoxAmount is
 * also tested directly for rounding, signs and amounts too large for the boxes. Refusals and
 * errors are recorded with shell::Script and checked for focus, amounts, the rows left and the
 * names stored.
 */
#include "AmountBoxes.h"
#include "DataMod.h"
#include "Global.h"
#include "entryfixture.h"
#include "errors.h"
#include "ini.h"
#include "shell.h"

#include <QPushButton>
#include <QRadioButton>

// Changes the form on the page before an operation runs.
using FormChange = std::function<void(EntryForm&)>;
// Needed so that FormChange can be a QTest data column: addColumn<FormChange> and QFETCH only work
// with a registered metatype.
Q_DECLARE_METATYPE(FormChange)

// The print buffer rows that "print" and "print2" write from the entry page, read back from the
// database as the report reads them.
class TestPrintRow : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntryFixture> f;

    // The print button replaces whatever the buffer held with the form's one row, while print2
    // adds a row at each click.
    QPushButton* print() const { return f->page().BitBtn10; }
    QPushButton* print2() const { return f->page().print2; }

    // The tests that read it either leave one row in the buffer or only read the first row.
    QHash<QString, QString> bufferRow() const { return f->firstRow(QStringLiteral("select * from wy_djb_bb")); }

    // Boxes 8 down to 1 of the columns <stem>1<ending> to <stem>8<ending>: "." for a blank, "()" for
    // an empty text.
    static QString boxes(const QHash<QString, QString>& row, const char* stem, const char* ending)
    {
        QStringList shown;
        // Going from 8 down to 1 makes the string read like the printed boxes, highest place
        // first: for 1234.5 on a line, box 8 is blank, box 7 holds "￥", and boxes 2 and 1 hold the
        // jiao and fen digits 5 and 0.
        for (int box = 8; box >= 1; --box) {
            const QString value = row.value(QStringLiteral("%1%2%3").arg(QLatin1String(stem)).arg(box).arg(QLatin1String(ending)));
            // A box left blank holds one space, which is told apart from an empty text such as the
            // sign box of a negative amount's capitals.
            shown << (value == QLatin1String(" ") ? QStringLiteral(".") : value.isEmpty() ? QStringLiteral("()") : value);
        }
        return shown.join(QLatin1Char(' '));
    }

    // A row that stands for whatever the buffer held before.
    void addEarlierRow() { f->folder.exec(QStringLiteral("insert into wy_djb_bb(xh) values(99)")); }

private slots:
    void init()
    {
        f = std::make_unique<EntryFixture>();
        // StartUp runs before any field is set, and a payer is filled because an empty payer makes
        // print refuse.
        f->page().StartUp();
        f->form().ComboBox1.setText(QStringLiteral("长沙市财政局"));
    }
    // Dropping the fixture after each test function lets init build a new page and buffer for the
    // next one.
    void cleanup() { f.reset(); }

    // The same amount as the line 1 amount, the total and the line 5 amount.
    void digitBoxes_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("capitals");
        QTest::addColumn<QString>("number"); // the amount columns, to the fen as the boxes show it
        // With eight boxes, 1234.50 takes six digits, and the yuan sign goes in the box just above
        // them.
        QTest::newRow("1234.5") << "1234.5" << ". ￥ 1 2 3 4 5 0" << ". ￥ 1 2 3 4 5 0" << "零 零 壹 贰 叁 肆 伍 零" << "1234.5";
        // A line amount below one yuan shows no "￥ 0", while a total keeps "￥ 0" before the jiao
        // and fen.
        QTest::newRow("0.5") << "0.5" << ". . . . . . 5 0" << ". . . . ￥ 0 5 0" << "零 零 零 零 零 零 伍 零" << "0.5";
        // A zero line leaves every box blank, but a zero total still shows "￥ 0 0 0".
        QTest::newRow("0") << "0" << ". . . . . . . ." << ". . . . ￥ 0 0 0" << "零 零 零 零 零 零 零 零" << "0";
        // Amounts are rounded to the fen before they are boxed, so 9.999 becomes 10.00 and takes
        // one more place.
        QTest::newRow("9.999 rounds to 10.00") << "9.999" << ". . . ￥ 1 0 0 0" << ". . . ￥ 1 0 0 0" << "零 零 零 零 壹 零 零 零" << "10";
        QTest::newRow("0.999 rounds to 1.00") << "0.999" << ". . . . ￥ 1 0 0" << ". . . . ￥ 1 0 0" << "零 零 零 零 零 壹 零 零" << "1";
        // Six integer places and two decimals fill all eight boxes, leaving no box for the yuan
        // sign.
        QTest::newRow("six integer places") << "123456.78" << "1 2 3 4 5 6 7 8" << "1 2 3 4 5 6 7 8" << "壹 贰 叁 肆 伍 陆 柒 捌" << "123456.78";
        // The minus takes its own box between "￥" and the digits, and in the capitals that box
        // holds an empty text.
        QTest::newRow("negative") << "-12.5" << ". . ￥ - 1 2 5 0" << ". . ￥ - 1 2 5 0" << "零 零 零 () 壹 贰 伍 零" << "-12.5";
        QTest::newRow("negative below one yuan") << "-0.5" << ". . . . . - 5 0" << ". . . ￥ - 0 5 0" << "零 零 零 零 () 零 伍 零" << "-0.5";
        QTest::newRow("negative five fen") << "-0.05" << ". . . . . - 0 5" << ". . . ￥ - 0 0 5" << "零 零 零 零 () 零 零 伍" << "-0.05";
        // 0.004 rounds to 0.00, so it is boxed exactly like the zero row.
        QTest::newRow("below half a fen") << "0.004" << ". . . . . . . ." << ". . . . ￥ 0 0 0" << "零 零 零 零 零 零 零 零" << "0";
    }
    void digitBoxes()
    {
        QFETCH(QString, amount);
        QFETCH(QString, line);
        QFETCH(QString, total);
        QFETCH(QString, capitals);
        QFETCH(QString, number);
        EntryForm& form = f->form();
        form.Edit3.setText(amount);
        form.Edit42.setText(amount);
        form.Edit8.setText(amount); // as the line computation leaves it, unrounded
        print()->click();

        const QHash<QString, QString> row = bufferRow();
        // The same amount is typed into Edit3, Edit8 and Edit42, so the bare and "_6" columns must
        // show the line layout and the "_5" columns the total layout.
        QCOMPARE(boxes(row, "xx", ""), line);
        QCOMPARE(boxes(row, "xx", "_6"), line);
        QCOMPARE(boxes(row, "xx", "_5"), total);
        QCOMPARE(boxes(row, "dx", "_5"), capitals);
        QCOMPARE(boxes(row, "xx", "_2"), QStringLiteral(". . . . . . . .")); // the zero amount of line 2
        // Lines 1 to 4 and the total go in as numbers, the line 5 amount as an empty text where it is zero.
        QCOMPARE(row.value("je1"), number);
        QCOMPARE(row.value("je2"), QStringLiteral("0"));
        QCOMPARE(row.value("hjje"), number);
        // SQLite's typeof tells a stored empty text from a real, which the text of the value alone
        // would not.
        QCOMPARE(row.value("je5"), number == QLatin1String("0") ? QString() : number);
        QCOMPARE(f->folder.value(QStringLiteral("select typeof(je5) from wy_djb_bb")),
                 number == QLatin1String("0") ? QStringLiteral("text") : QStringLiteral("real"));
    }

    // Amounts beyond what the table above shows, and texts that are no amount.
    void boxesOfOtherAmounts_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected"); // boxes 8 to 1; empty when they cannot show it
        // The kind travels as an int in the data table and is turned back into a BoxedAmount at
        // the call.
        const int line = int(BoxedAmount::Line);
        const int total = int(BoxedAmount::Total);
        QTest::newRow("five fen") << "12.05" << line << ". . . ￥ 1 2 0 5";
        QTest::newRow("whole") << "12" << line << ". . . ￥ 1 2 0 0";
        QTest::newRow("largest") << "999999.99" << line << "9 9 9 9 9 9 9 9";
        // A total of 100000.00 needs all eight boxes; there is room because it has no sign.
        QTest::newRow("six places, no sign left") << "100000" << total << "1 0 0 0 0 0 0 0";
        // 0.125 lies halfway between 0.12 and 0.13 and goes to the even fen, 0.12.
        QTest::newRow("half a fen rounds to even") << "0.125" << line << ". . . . . . 1 2";
        // -0.004 rounds to zero, and a zero total is shown without a minus.
        QTest::newRow("negative, rounds to zero") << "-0.004" << total << ". . . . ￥ 0 0 0";
        QTest::newRow("negative, one yuan") << "-1" << line << ". . . ￥ - 1 0 0";
        // An empty expected string means BoxAmount gives no value, because the amount does not fit
        // in the eight boxes.
        QTest::newRow("a million") << "1000000" << line << "";
        // 999999.999 rounds to 1000000.00, which needs seven integer places.
        QTest::newRow("rounds up to a million") << "999999.999" << total << "";
        // -100000 needs six integer places, two decimals and a minus, nine boxes in all.
        QTest::newRow("negative, six places") << "-100000" << line << "";
        // Five integer places leave box 8 free for the minus.
        QTest::newRow("negative, five places") << "-99999.99" << line << "- 9 9 9 9 9 9 9";
        QTest::newRow("far beyond") << "1E30" << total << "";
    }
    void boxesOfOtherAmounts()
    {
        QFETCH(QString, amount);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        const std::optional<AmountBoxes> boxes = BoxAmount(amount, BoxedAmount(kind));
        QStringList shown;
        if (boxes) {
            // digits[0] is the lowest box, so index 7 down to 0 matches boxes 8 down to 1 of the
            // helper above.
            for (int box = 7; box >= 0; --box)
                shown << (boxes->digits[box] == QLatin1String(" ") ? QStringLiteral(".") : boxes->digits[box]);
        }
        QCOMPARE(shown.join(QLatin1Char(' ')), expected);
    }

    void textThatIsNoAmountDoesNotConvert()
    {
        // Text that is no number throws EConvertError, and so does an empty text; neither gives an
        // empty optional.
        QVERIFY_THROWS_EXCEPTION(EConvertError, BoxAmount(QStringLiteral("1.2.3"), BoxedAmount::Line));
        QVERIFY_THROWS_EXCEPTION(EConvertError, BoxAmount(QString(), BoxedAmount::Total));
    }

    void printLeavesOneRowPrint2AddsOne()
    {
        // The row numbered 99 stands for what was left over, and the first print must remove it.
        addEarlierRow();
        print()->click();
        QCOMPARE(f->count("wy_djb_bb"), 1);
        print2()->click();
        print2()->click();
        QCOMPARE(f->count("wy_djb_bb"), 3);
        print()->click();
        QCOMPARE(f->count("wy_djb_bb"), 1);
        // After the last print only the form's row is left, not the left-over row or the print2
        // rows.
        QCOMPARE(bufferRow().value("xh"), QStringLiteral("1"));
    }

    // Each refusal and error ends the operation with its box; what the buffer holds then.
    void refusalsAndErrors_data()
    {
        QTest::addColumn<bool>("append"); // print2 instead of print
        QTest::addColumn<FormChange>("change");
        QTest::addColumn<QString>("box");       // "message: ..." or "error: ..."
        QTest::addColumn<QString>("focus");     // where the focus goes; Edit2 has it before
        QTest::addColumn<bool>("amountsFilled"); // the empty amounts show "0" afterwards
        QTest::addColumn<int>("rowsAfter");      // the buffer held one row before

        // These three changes are shared by print and print2 rows, to show which checks each
        // button makes.
        const FormChange noPayer = [](EntryForm& form) { form.ComboBox1.setText(QString()); };
        const FormChange noDate = [](EntryForm& form) { form.Edit1.setText(QString()); };
        const FormChange noNumber = [](EntryForm& form) { form.Edit13.setText(QString()); };
        QTest::newRow("empty payer") << false << noPayer << "message: 交款单位不能为空！" << "ComboBox1" << false << 1;
        QTest::newRow("empty date") << false << noDate << "message: 交款日期不能为空！" << "Edit1" << false << 1;
        // The number is checked only after the empty amounts were set to 0, so Edit42 shows "0"
        // and the focus stays on Edit2.
        QTest::newRow("empty number, after the amounts became 0")
            << false << noNumber << "message: 请点击新增按钮！" << "Edit2" << true << 1;
        QTest::newRow("a million on line 1")
            << false << FormChange([](EntryForm& form) { form.Edit3.setText(QStringLiteral("1234567")); })
            << "message: 金额 1234567 超出票据所能打印的最大金额 999999.99！" << "Edit2" << true << 1;
        // Named with the digits typed, not as a number formatted to 15 significant digits.
        const QString huge = QStringLiteral("1") + QString(300, QLatin1Char('0'));
        QTest::newRow("301 digits on line 3")
            << false << FormChange([huge](EntryForm& form) { form.Edit5.setText(huge); })
            << "message: 金额 " + huge + " 超出票据所能打印的最大金额 999999.99！" << "Edit2" << true << 1;
        QTest::newRow("negative with six places on line 2")
            << false << FormChange([](EntryForm& form) { form.Edit4.setText(QStringLiteral("-123456")); })
            << "message: 金额 -123456 超出票据所能打印的最小金额 -99999.99！" << "Edit2" << true << 1;
        // 600000 + 400000 gives a computed total of 1000000, named in the message in its formatted
        // form "1000000.00" rather than as typed.
        QTest::newRow("a total of a million, print2")
            << true << FormChange([](EntryForm& form) {
                   form.Edit3.setText(QStringLiteral("600000"));
                   form.Edit4.setText(QStringLiteral("400000"));
               })
            << "message: 金额 1000000.00 超出票据所能打印的最大金额 999999.99！" << "Edit2" << true << 1;
        // print2 makes no checks of its own, so an empty number or date reaches the conversion and
        // ends in an error box.
        QTest::newRow("print2 checks nothing: empty number")
            << true << noNumber << "error: '' is not a valid integer value" << "Edit2" << true << 1;
        QTest::newRow("print2 checks nothing: empty date")
            << true << noDate << "error: '' is not a valid date and time" << "Edit2" << true << 1;
        // print deletes the earlier rows and only then converts the fields, so the failing 'x'
        // leaves the buffer with no rows.
        QTest::newRow("print empties the buffer before it converts")
            << false << FormChange([](EntryForm& form) { form.Edit41.setText(QStringLiteral("x")); })
            << "error: 'x' is not a valid floating point value" << "Edit2" << true << 0;
    }
    void refusalsAndErrors()
    {
        QFETCH(bool, append);
        QFETCH(FormChange, change);
        QFETCH(QString, box);
        QFETCH(QString, focus);
        QFETCH(bool, amountsFilled);
        QFETCH(int, rowsAfter);
        addEarlierRow();
        EntryForm& form = f->form();
        // With every line amount empty, Edit42 shows whether the operation got as far as filling
        // the amounts with zeros.
        for (int i = 0; i < 5; ++i)
            form.line(i).amount->setText(QString());
        form.Edit9.setText(QStringLiteral("会计甲"));
        form.Edit12.setText(QStringLiteral("收款人乙"));
        change(form);
        // Edit2 holds the focus before the click, so a row whose focus is Edit2 means the
        // operation left the focus where it was.
        f->widget("Edit2")->setFocus();

        // The script exists only in this function, and boxes() must hold exactly the one box that
        // the click shows.
        shell::Script script;
        (append ? print2() : print())->click();

        QCOMPARE(script.boxes().size(), 1);
        const shell::Box& shown = script.boxes().first();
        QCOMPARE((shown.kind == shell::Box::Message ? QStringLiteral("message: ") : QStringLiteral("error: ")) + shown.text, box);
        QCOMPARE(f->focused(), f->widget(focus));
        QCOMPARE(form.Edit42.text(), amountsFilled ? QStringLiteral("0") : QString());
        QCOMPARE(f->count("wy_djb_bb"), rowsAfter);
        // The left-over row survives only when the operation stopped before it emptied the buffer.
        if (rowsAfter == 1)
            QCOMPARE(bufferRow().value("xh"), QStringLiteral("99"));
        // The names are stored before any check.
        QCOMPARE(GlobalSettings->kjy, QStringLiteral("会计甲"));
        // Reading the ini file itself shows that the receiver's name was written out, not only
        // kept in memory.
        const IniFile ini(f->folder.iniFile());
        QCOMPARE(ini.readString(QStringLiteral("Judge"), QStringLiteral("jsry"), QString()), QStringLiteral("收款人乙"));
    }

    // The empty amounts count as zero, and the total follows them.
    void emptyAmountsBecomeZero()
    {
        EntryForm& form = f->form();
        form.Edit5.setText(QStringLiteral("7"));
        form.Edit3.setText(QString());
        form.Edit42.setText(QString());
        print()->click();
        QCOMPARE(form.Edit42.text(), QStringLiteral("0"));
        QCOMPARE(form.Edit3.text(), QStringLiteral("0"));
        QCOMPARE(bufferRow().value("hjje"), QStringLiteral("7"));
    }

    void paymentMethodTicks_data()
    {
        // The method is the index of the radio button in methods; exactly one of the four tick
        // columns gets "√" and the others hold one space.
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("jffs");
        QTest::addColumn<QString>("ticks"); // xjfs, zpfs, xykfs, qtfs; "." for a blank
        QTest::newRow("cash") << 0 << "现金" << "√ . . .";
        QTest::newRow("cheque") << 1 << "支票" << ". √ . .";
        QTest::newRow("credit card") << 2 << "信用卡" << ". . √ .";
        QTest::newRow("other") << 3 << "其它" << ". . . √";
    }
    void paymentMethodTicks()
    {
        QFETCH(int, method);
        QFETCH(QString, jffs);
        QFETCH(QString, ticks);
        f->page().methods[method]->setChecked(true);
        print()->click();
        const QHash<QString, QString> row = bufferRow();
        QCOMPARE(row.value("jffs"), jffs);
        QStringList shown;
        for (const char* column : {"xjfs", "zpfs", "xykfs", "qtfs"})
            shown << (row.value(column) == QLatin1String(" ") ? QStringLiteral(".") : row.value(column));
        QCOMPARE(shown.join(QLatin1Char(' ')), ticks);
    }

    void theRowHoldsTheForm()
    {
        // The global title goes into the gsbt column of the row.
        GlobalSettings->strdjbt = QStringLiteral("湖南省非税收入一般缴款书");
        EntryForm& form = f->form();
        form.Edit13.setText(QStringLiteral("42"));
        form.Edit1.setText(QStringLiteral("2024-03-05"));
        form.Edit2.setText(QStringLiteral("M-7"));
        form.Edit14.setText(QStringLiteral("备注"));
        form.Edit10.setText(QStringLiteral("记帐丙"));
        form.Edit11.setText(QStringLiteral("出纳丁"));
        form.ComboBox2.setText(QStringLiteral("内容一"));
        for (int i = 0; i < 5; ++i) {
            const EntryForm::Line line = form.line(i);
            line.item->setText(QStringLiteral("项目%1").arg(i + 1));
            line.unit->setText(QStringLiteral("件%1").arg(i + 1));
        }
        form.Edit30.setText(QStringLiteral("2")); // line 2: 2 x 2.5
        form.Edit34.setText(QStringLiteral("2.5"));
        form.Edit40.setText(QStringLiteral("3")); // line 5: 3 x 0
        print()->click();

        const QHash<QString, QString> row = bufferRow();
        const QList<std::pair<const char*, const char*>> expected{
            {"xh", "42"}, {"sddh", "M-7"}, {"jkdw", "长沙市财政局"}, {"drq", "2024-03-05"}, {"kxnr1", "内容一"},
            {"kxnr2", ""}, {"je2", "5"}, {"hjje", "5"}, {"bz", "备注"}, {"jz", "记帐丙"}, {"cn", "出纳丁"},
            {"pyzjh", "zssczj"}, {"nf", "2024"}, {"yf", "03"}, {"rq", "05"}, {"gsbt", "湖南省非税收入一般缴款书"},
            {"bh1", "项目1"}, {"bh4", "项目4"}, {"bh5", "项目5"}, {"dw1", "件1"}, {"dw4", "件4"}, {"dw5", "件5"},
            {"sl1", ""}, {"dj1", ""}, {"sl2", "2"}, {"dj2", "2.5"}, {"sl5", "3"}, {"dj5", ""}, {"je5", ""},
        };
        // differingColumns names each column that does not match, so a failure shows all of them
        // at once.
        const QString differing = EntryFixture::differingColumns(row, expected);
        QVERIFY2(differing.isEmpty(), qPrintable(differing));
        QCOMPARE(f->folder.value(QStringLiteral("select typeof(sl1) || ' ' || typeof(sl2) from wy_djb_bb")),
                 QStringLiteral("text real"));
    }
};

QTEST_MAIN(TestPrintRow)
#include "tst_printrow.moc"
