#include "DataMod.h"
#include "Global.h"
#include "QueryPage.h"
#include "entryfixture.h"
#include "shell.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

// Changes the form on the page before it is saved.
using FormChange = std::function<void(EntryForm&)>;
Q_DECLARE_METATYPE(FormChange)
Q_DECLARE_METATYPE(shell::Box::Kind)

// "保存" on the entry page, against a real database in a temporary program folder.
class TestSave : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntryFixture> f;

    // A form that saves: a payer not on file, the item of line 3 only, 2 x 2.5 on that line.
    void fillForm(const QString& number)
    {
        EntryForm& form = f->form();
        form.Edit13.setText(number);
        form.ComboBox1.setText(QStringLiteral("长沙市财政局"));
        form.Edit27.setText(QStringLiteral("工本费"));
        form.ComboBox8.setText(QStringLiteral("本"));
        form.Edit31.setText(QStringLiteral("2"));
        form.Edit35.setText(QStringLiteral("2.5"));
        form.Edit14.setText(QStringLiteral("备注"));
        form.Edit9.setText(QStringLiteral("会计甲"));
        form.Edit12.setText(QStringLiteral("收款人乙"));
    }

    // Saves as the button does; returns the boxes shown.
    QList<shell::Box> save()
    {
        shell::Script script;
        f->page().BitBtn3->click();
        return script.boxes();
    }

    QString storedForms() { return f->folder.value(QStringLiteral("select group_concat(iid || ':' || xh || ':' || jkdw, ' ') from wy_djb")); }

private slots:
    void init()
    {
        f = std::make_unique<EntryFixture>();
        f->page().StartUp();
        f->addDocument(5, {{"jkdw", "旧单位"}});
    }
    void cleanup() { f.reset(); }

    void refusals_data()
    {
        QTest::addColumn<FormChange>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus"); // Edit2 has it before
        QTest::addColumn<bool>("zeroAmounts"); // the "0" defaults came before the message
        QTest::newRow("payer") << FormChange([](EntryForm& form) { form.ComboBox1.setText(QString()); })
                               << "交款单位不能为空！" << "ComboBox1" << false;
        QTest::newRow("number") << FormChange([](EntryForm& form) { form.Edit13.setText(QString()); })
                                << "自动单据NO不能为空！" << "Edit13" << false;
        QTest::newRow("date") << FormChange([](EntryForm& form) { form.Edit1.setText(QString()); })
                              << "交款日期不能为空！" << "Edit1" << false;
        QTest::newRow("no item") << FormChange([](EntryForm& form) { form.Edit27.setText(QString()); })
                                 << "征收项目不能全为空！" << "Edit2" << true;
    }
    void refusals()
    {
        QFETCH(FormChange, change);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(bool, zeroAmounts);
        fillForm(QStringLiteral("5"));
        EntryForm& form = f->form();
        for (int i = 0; i < 5; ++i)
            form.line(i).amount->setText(QString());
        form.Edit8.setText(QString());
        change(form);
        f->widget("Edit2")->setFocus();
        const QString before = storedForms();

        const QList<shell::Box> boxes = save();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().kind, shell::Box::Message);
        QCOMPARE(boxes.first().text, message);
        QCOMPARE(f->focused(), f->widget(focus));
        QCOMPARE(form.Edit42.text(), zeroAmounts ? QStringLiteral("0") : QString());
        QCOMPARE(form.Edit8.text(), zeroAmounts ? QStringLiteral("0.00") : QString());
        QCOMPARE(storedForms(), before);
        QCOMPARE(f->count("wy_jkdwb"), 0);
        QCOMPARE(GlobalSettings->kjy, QStringLiteral("会计甲")); // the names are stored before the checks
        QCOMPARE(GlobalSettings->jsry, QStringLiteral("收款人乙"));
    }

    // A text that does not convert ends the save with the framework's message, and a form that the
    // digit boxes cannot print with the print's own message: nothing of it is stored or printed,
    // and the page keeps it for the operator to mend.
    void nothingIsStored_data()
    {
        QTest::addColumn<FormChange>("change");
        QTest::addColumn<shell::Box::Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("number") << FormChange([](EntryForm& form) { form.Edit13.setText(QStringLiteral("5a")); })
                                << shell::Box::Error << "'5a' is not a valid integer value";
        QTest::newRow("date") << FormChange([](EntryForm& form) { form.Edit1.setText(QStringLiteral("2024-13-45")); })
                              << shell::Box::Error << "'2024-13-45' is not a valid date and time";
        QTest::newRow("quantity") << FormChange([](EntryForm& form) { form.Edit29.setText(QStringLiteral("x")); })
                                  << shell::Box::Error << "'x' is not a valid floating point value";
        QTest::newRow("line 5 price after the line 1 amount")
            << FormChange([](EntryForm& form) {
                   form.Edit41.setText(QStringLiteral("y"));
                   form.Edit3.setText(QStringLiteral("-"));
               })
            << shell::Box::Error << "'-' is not a valid floating point value";
        QTest::newRow("1 x 1234567.89")
            << FormChange([](EntryForm& form) {
                   form.Edit35.setText(QStringLiteral("1234567.89"));
                   form.Edit31.setText(QStringLiteral("1"));
               })
            << shell::Box::Message << "金额 1234567.89 超出票据所能打印的最大金额 999999.99！";
        QTest::newRow("99999999 x 99999999")
            << FormChange([](EntryForm& form) {
                   form.Edit35.setText(QStringLiteral("99999999"));
                   form.Edit31.setText(QStringLiteral("99999999"));
               })
            << shell::Box::Message << "金额 9.9999998E15 超出票据所能打印的最大金额 999999.99！";
        QTest::newRow("a total beyond, its lines within")
            << FormChange([](EntryForm& form) {
                   form.Edit3.setText(QStringLiteral("600000"));
                   form.Edit42.setText(QStringLiteral("400000"));
               })
            << shell::Box::Message << "金额 1000005.00 超出票据所能打印的最大金额 999999.99！";
        QTest::newRow("a typed amount that rounds up to a million")
            << FormChange([](EntryForm& form) { form.Edit5.setText(QStringLiteral("999999.999")); })
            << shell::Box::Message << "金额 999999.999 超出票据所能打印的最大金额 999999.99！";
        QTest::newRow("a negative line below the boxes")
            << FormChange([](EntryForm& form) { form.Edit4.setText(QStringLiteral("-123456")); })
            << shell::Box::Message << "金额 -123456 超出票据所能打印的最小金额 -99999.99！";
    }
    void nothingIsStored()
    {
        QFETCH(FormChange, change);
        QFETCH(shell::Box::Kind, kind);
        QFETCH(QString, text);
        f->page().ccbb1->setChecked(true);
        fillForm(QStringLiteral("5"));
        change(f->form());
        const QString before = storedForms();

        const QList<shell::Box> boxes = save();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().kind, kind);
        QCOMPARE(boxes.first().text, text);
        QCOMPARE(storedForms(), before);
        QCOMPARE(f->count("wy_jkdwb"), 0);
        QCOMPARE(f->printDialogs, 0);
        QCOMPARE(f->form().Edit14.text(), QStringLiteral("备注")); // no new document
    }

    // Another program holds the settings file, where 保存 first keeps the names of the form: after
    // the wait the save says that the file is in use and ends before anything is stored or printed.
    void heldSettingsFileStoresNothing()
    {
        f->page().ccbb1->setChecked(true);
        fillForm(QStringLiteral("5"));
        QVERIFY(writeBytes(f->folder.iniFile(), "[Judge]\nss_czy=005\n"));
        const QString before = storedForms();
        const HeldLock lock(f->folder.iniFile());
        QVERIFY(lock.held());

        const QList<shell::Box> boxes = save();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().kind, shell::Box::Error);
        QCOMPARE(boxes.first().text, inUseMessage(f->folder.iniFile()));
        QCOMPARE(storedForms(), before);
        QCOMPARE(f->printDialogs, 0);
        QCOMPARE(f->form().Edit14.text(), QStringLiteral("备注"));
    }

    void savingAStoredNumberReplacesItUnderANewKey()
    {
        f->addDocument(6, {{"jkdw", "其他单位"}});
        const int lastKey = f->folder.value(QStringLiteral("select max(iid) from wy_djb")).toInt();
        fillForm(QStringLiteral("5"));
        f->page().methods[1]->setChecked(true);
        QCOMPARE(save().size(), 0);

        QCOMPARE(f->folder.value(QStringLiteral("select count(*) from wy_djb where xh= 5")), QStringLiteral("1"));
        const QHash<QString, QString> row = f->firstRow(QStringLiteral("select * from wy_djb where xh= 5"));
        QCOMPARE(row.value("iid").toInt(), lastKey + 1);
        const QList<std::pair<const char*, const char*>> expected{
            {"jkdw", "长沙市财政局"}, {"pyzjh", "zssczj"}, {"drq", "2026-03-05"}, {"bh3", "工本费"}, {"sflb8", "本"},
            {"sl3", "2"}, {"dj3", "2.5"}, {"je3", "5"}, {"hjje", "5"}, {"je1", "0"}, {"bh1", ""}, {"bz", "备注"},
            {"jffs", "支票"}, {"kj", "会计甲"}, {"jsr", "收款人乙"}, {"sddh", ""},
        };
        const QString differing = EntryFixture::differingColumns(row, expected);
        QVERIFY2(differing.isEmpty(), qPrintable(differing));
        QCOMPARE(f->folder.value(QStringLiteral("select jkdw from wy_djb where xh= 6")), QStringLiteral("其他单位"));
    }

    void aSavedFormGivesWayToANewDocument()
    {
        fillForm(QStringLiteral("9"));
        QCOMPARE(save().size(), 0);
        QCOMPARE(f->folder.value(QStringLiteral("select count(*) from wy_djb")), QStringLiteral("2"));
        const EntryForm& form = f->form();
        QCOMPARE(form.Edit13.text(), QStringLiteral("10"));
        QCOMPARE(form.Edit1.text(), QStringLiteral("2026-03-05"));
        QCOMPARE(form.ComboBox1.text(), QString());
        QCOMPARE(form.Edit27.text(), QString());
        QCOMPARE(form.Edit14.text(), QString());
        QCOMPARE(form.Edit9.text(), QStringLiteral("会计甲")); // the names just saved start the new form
        QCOMPARE(form.Edit12.text(), QStringLiteral("收款人乙"));
        QCOMPARE(form.ComboBox1.items(), QStringList{QStringLiteral("长沙市财政局")});
        QCOMPARE(f->page().ComboBox1->count(), 1);
    }

    void aNewPayerIsAddedOnceWithItsInitials()
    {
        fillForm(QStringLiteral("7"));
        save();
        fillForm(QStringLiteral("8"));
        save();
        QCOMPARE(f->count("wy_jkdwb"), 1);
        QCOMPARE(f->folder.value(QStringLiteral("select pyzjh from wy_jkdwb where jkdwmc= '长沙市财政局'")), QStringLiteral("zssczj"));
        QCOMPARE(f->form().ComboBox1.items(), QStringList{QStringLiteral("长沙市财政局")});
    }

    // The delete and the insert of a replacement are one change: an insert that fails keeps the stored form.
    void aFailedInsertKeepsTheStoredForm()
    {
        f->folder.exec(QStringLiteral("create trigger refuse_marked before insert on wy_djb when new.bz = 'refused' "
                                      "begin select raise(abort, 'insert refused'); end"));
        const QString before = storedForms();
        fillForm(QStringLiteral("5"));
        f->form().Edit14.setText(QStringLiteral("refused"));

        const QList<shell::Box> boxes = save();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().kind, shell::Box::Error);
        QCOMPARE(boxes.first().text, QStringLiteral("insert refused"));
        QCOMPARE(storedForms(), before);
        QVERIFY(!DemoDM->democnn.inTransaction());
        QCOMPARE(f->form().Edit13.text(), QStringLiteral("5")); // the page still shows the form

        f->form().Edit14.setText(QStringLiteral("accepted"));
        QCOMPARE(save().size(), 0);
        QCOMPARE(f->folder.value(QStringLiteral("select bz from wy_djb where xh= 5")), QStringLiteral("accepted"));
    }

    // With 点保存直接打印 ticked the stored form is printed (BitBtn35) before the new document; a
    // cancelled print dialog leaves the saved form, and the new document follows.
    void printOnSave_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("ticked") << true;
        QTest::newRow("not ticked") << false;
    }
    void printOnSave()
    {
        QFETCH(bool, ticked);
        f->page().ccbb1->setChecked(ticked);
        fillForm(QStringLiteral("7"));
        QCOMPARE(save().size(), 0);
        QCOMPARE(f->printDialogs, ticked ? 1 : 0);
        QCOMPARE(f->count("wy_djb_bb"), ticked ? 1 : 0);
        if (ticked)
            QCOMPARE(f->firstRow(QStringLiteral("select xh, hjje from wy_djb_bb")),
                     (QHash<QString, QString>{{"xh", "7"}, {"hjje", "5"}}));
        QCOMPARE(f->form().Edit13.text(), QStringLiteral("8"));
    }

    // An error of the print comes after the form and its payer are stored, and ends the save there.
    void aFailedPrintEndsTheSaveAfterTheForm()
    {
        f->folder.exec(QStringLiteral("create trigger refuse_rows before insert on wy_djb_bb "
                                      "begin select raise(abort, 'print buffer refused'); end"));
        f->page().ccbb1->setChecked(true);
        fillForm(QStringLiteral("7"));

        const QList<shell::Box> boxes = save();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().kind, shell::Box::Error);
        QCOMPARE(boxes.first().text, QStringLiteral("print buffer refused"));
        QCOMPARE(f->folder.value(QStringLiteral("select hjje from wy_djb where xh= 7")), QStringLiteral("5"));
        QCOMPARE(f->count("wy_jkdwb"), 1);
        QCOMPARE(f->count("wy_djb_bb"), 0);
        QCOMPARE(f->form().Edit13.text(), QStringLiteral("7")); // no new document
        QCOMPARE(f->form().ComboBox1.items(), QStringList()); // and the payer list was not filled again
    }

    // Every amount and the total are stored to the fen, rounded half to even on the double as the
    // digit boxes print them: the stored form, the printed one and the list's sum agree. The form
    // is line 3, 2 x 2.5, changed as the operator would.
    void amountsAreStoredAsPrinted_data()
    {
        QTest::addColumn<FormChange>("change");
        QTest::addColumn<QString>("je3");
        QTest::addColumn<QString>("je5");
        QTest::addColumn<QString>("hjje");
        QTest::addColumn<QString>("boxes"); // the total's digit boxes 8 to 1, "." for a blank
        QTest::newRow("3 x 0.333")
            << FormChange([](EntryForm& form) {
                   form.Edit35.setText(QStringLiteral("0.333"));
                   form.Edit31.setText(QStringLiteral("3"));
               })
            << "1" << "0" << "1" << ". . . . ￥ 1 0 0";
        QTest::newRow("a typed 1.005") << FormChange([](EntryForm& form) { form.Edit5.setText(QStringLiteral("1.005")); })
                                       << "1" << "0" << "1" << ". . . . ￥ 1 0 0";
        QTest::newRow("a typed 2.675 and line 5 typed 0.125")
            << FormChange([](EntryForm& form) {
                   form.Edit5.setText(QStringLiteral("2.675"));
                   form.Edit42.setText(QStringLiteral("0.125"));
               })
            << "2.67" << "0.12" << "2.79" << ". . . . ￥ 2 7 9";
        QTest::newRow("the largest amount that prints")
            << FormChange([](EntryForm& form) { form.Edit5.setText(QStringLiteral("999999.99")); })
            << "999999.99" << "0" << "999999.99" << "9 9 9 9 9 9 9 9";
    }
    void amountsAreStoredAsPrinted()
    {
        QFETCH(FormChange, change);
        QFETCH(QString, je3);
        QFETCH(QString, je5);
        QFETCH(QString, hjje);
        QFETCH(QString, boxes);
        f->page().ccbb1->setChecked(true);
        fillForm(QStringLiteral("7"));
        change(f->form());
        QCOMPARE(save().size(), 0);

        const QHash<QString, QString> stored = f->firstRow(QStringLiteral("select je3, je5, hjje from wy_djb where xh= 7"));
        QCOMPARE(stored, (QHash<QString, QString>{{"je3", je3}, {"je5", je5}, {"hjje", hjje}}));
        const QHash<QString, QString> printed = f->firstRow(QStringLiteral("select * from wy_djb_bb"));
        QCOMPARE(printed.value("hjje"), hjje);
        QStringList shown;
        for (int box = 8; box >= 1; --box) {
            const QString digit = printed.value(QStringLiteral("xx%1_5").arg(box));
            shown << (digit == QLatin1String(" ") ? QStringLiteral(".") : digit);
        }
        QCOMPARE(shown.join(QLatin1Char(' ')), boxes);

        // The list's sum adds the stored totals: 0 for the form that was stored before.
        Formmain->records->Edit15->setText(QString());
        Formmain->records->BitBtn6->click();
        QCOMPARE(Formmain->records->SumPanel->text(), hjje);
    }
};

QTEST_MAIN(TestSave)
#include "tst_save.moc"
