/*
 * Checks TextField, which holds a text and runs its onChange handler only when setText or typing
 * makes it differ, mirroring the text into a bound QLineEdit or editable QComboBox. A handler that
 * sets another field runs that field's handler to its end before continuing. Keys typed into a
 * bound widget take the same path as setText. The combo's item list can grow or be cleared without
 * the typed text changing unless clear is called.
 */
#include "textfield.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

// Assigned and typed texts run the change handler only when the text changes, nested like typing.
class TestTextField : public QObject
{
    Q_OBJECT

private slots:
    void changeRunsOnlyOnDifference()
    {
        TextField field;
        int runs = 0;
        field.onChange([&] { ++runs; });
        field.setText(QStringLiteral("1"));
        // Equal to the text already held, so the handler does not run again.
        field.setText(QStringLiteral("1"));
        QCOMPARE(runs, 1);
        // An empty text differs from "1", so this counts as a change.
        field.setText(QString());
        QCOMPARE(runs, 2);
    }

    void nestedAssignmentsRunInOrder()
    {
        TextField a, b;
        QStringList log;
        a.onChange([&] {
            log << "a:" + a.text();
            b.setText(a.text() + "!");
            log << "a done";
        });
        b.onChange([&] { log << "b:" + b.text(); });
        a.setText(QStringLiteral("x"));
        // b's handler runs inside a's, between a's two log entries, as a call nested within typing
        // would.
        QCOMPARE(log, QStringList({"a:x", "b:x!", "a done"}));
    }

    void widgetMirrorsAndTypingEntersTheSamePath()
    {
        QLineEdit edit;
        TextField field;
        field.bind(&edit);
        int runs = 0;
        field.onChange([&] {
            ++runs;
            if (field.isEmpty())
                field.setText(QStringLiteral("0")); // a handler that refills an emptied field
        });
        field.setText(QStringLiteral("12"));
        QCOMPARE(edit.text(), QStringLiteral("12"));
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(field.text(), QStringLiteral("0"));
        QCOMPARE(edit.text(), QStringLiteral("0"));
        // Three runs: setText "12", the Backspace that empties the field, and the handler's own
        // refill to "0".
        QCOMPARE(runs, 3);
    }

    void comboListKeepsTheText()
    {
        QComboBox combo;
        combo.setEditable(true);
        TextField field;
        field.bind(&combo);
        field.addItems({QStringLiteral("kg"), QStringLiteral("t")});
        // Adding items does not select the first one, so the text stays empty.
        QCOMPARE(field.text(), QString());
        QCOMPARE(combo.currentText(), QString());
        QCOMPARE(combo.count(), 2);
        field.setText(QStringLiteral("x"));
        field.addItems({QStringLiteral("m")});
        QCOMPARE(field.items(), QStringList({"kg", "t", "m"}));
        QCOMPARE(combo.count(), 3);
        // The text set before is kept after more items are added.
        QCOMPARE(combo.currentText(), QStringLiteral("x"));
        field.clear();
        QCOMPARE(combo.count(), 0);
        QCOMPARE(field.text(), QString());
        field.addItems({QStringLiteral("kg"), QStringLiteral("t")});
        // A choice from the list must reach the field as its text, just as typing does.
        combo.setCurrentIndex(1); // as a choice from the list or the mouse wheel does
        QCOMPARE(field.text(), QStringLiteral("t"));
        QTest::keyClicks(combo.lineEdit(), QStringLiteral("x"));
        QCOMPARE(field.text(), QStringLiteral("tx"));
    }
};

QTEST_MAIN(TestTextField)
#include "tst_textfield.moc"
