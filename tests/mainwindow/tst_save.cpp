#include "DataMod.h"
#include "Global.h"
#include "entryfixture.h"
#include "shell.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

// Changes the form on the page before it is saved.
using FormChange = std::function<void(EntryForm&)>;
Q_DECLARE_METATYPE(FormChange)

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

    // A text that does not convert ends the save with the framework's message; nothing is stored.
    void conversionErrors_data()
    {
        QTest::addColumn<FormChange>("change");
        QTest::addColumn<QString>("error");
        QTest::newRow("number") << FormChange([](EntryForm& form) { form.Edit13.setText(QStringLiteral("5a")); })
                                << "'5a' is not a valid integer value";
        QTest::newRow("date") << FormChange([](EntryForm& form) { form.Edit1.setText(QStringLiteral("2024-13-45")); })
                              << "'2024-13-45' is not a valid date and time";
        QTest::newRow("quantity") << FormChange([](EntryForm& form) { form.Edit29.setText(QStringLiteral("x")); })
                                  << "'x' is not a valid floating point value";
        QTest::newRow("line 5 price after the line 1 amount")
            << FormChange([](EntryForm& form) {
                   form.Edit41.setText(QStringLiteral("y"));
                   form.Edit3.setText(QStringLiteral("-"));
               })
            << "'-' is not a valid floating point value";
    }
    void conversionErrors()
    {
        QFETCH(FormChange, change);
        QFETCH(QString, error);
        fillForm(QStringLiteral("5"));
        change(f->form());
        const QString before = storedForms();

        const QList<shell::Box> boxes = save();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().kind, shell::Box::Error);
        QCOMPARE(boxes.first().text, error);
        QCOMPARE(storedForms(), before);
        QCOMPARE(f->count("wy_jkdwb"), 0);
        QCOMPARE(f->form().Edit14.text(), QStringLiteral("备注")); // no new document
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

    // A print that refuses comes after the form and its payer are stored, and ends the save there.
    void aRefusedPrintEndsTheSaveAfterTheForm()
    {
        f->page().ccbb1->setChecked(true);
        fillForm(QStringLiteral("7"));
        f->form().Edit3.setText(QStringLiteral("1234567"));

        const QList<shell::Box> boxes = save();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QStringLiteral("金额 1234567 超出票据所能打印的最大金额 999999.99！"));
        QCOMPARE(f->folder.value(QStringLiteral("select hjje from wy_djb where xh= 7")), QStringLiteral("1234572"));
        QCOMPARE(f->count("wy_jkdwb"), 1);
        QCOMPARE(f->count("wy_djb_bb"), 0);
        QCOMPARE(f->form().Edit13.text(), QStringLiteral("7")); // no new document
        QCOMPARE(f->form().ComboBox1.items(), QStringList()); // and the payer list was not filled again
    }
};

QTEST_MAIN(TestSave)
#include "tst_save.moc"
