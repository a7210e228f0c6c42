#pragma once

#include "DataMod.h"
#include "EntryPage.h"
#include "QueryPage.h"
#include "formmain.h"
#include "ReportPrinter.h"
#include "programfolder.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QtTest>

// The main window on a temporary program folder, logged in, with the entry page after start-up.
class EntryFixture
{
public:
    EntryFixture()
    {
        Formmain = new TFormmain;
        show();
    }
    ~EntryFixture()
    {
        delete Formmain;
        Formmain = nullptr;
    }

    // The main window made again on the same folder, as the next start of the program makes it:
    // the lists filled from the database after the login, before the window is first shown.
    void startAgain()
    {
        delete Formmain;
        Formmain = new TFormmain;
        startUpPages();
        show();
    }

    // The start-up of the entry page and the query page, as the login runs it.
    void startUpPages()
    {
        Formmain->entry->StartUp();
        Formmain->records->StartUp();
    }

    ProgramFolder folder;
    // The print dialog answers Cancel unless a test puts another in place; it counts its questions.
    int printDialogs = 0;
    PrintDialogScope printDialog{[this](QPrinter&, QPageLayout&, QWidget*) {
        ++printDialogs;
        return false;
    }};
    EntryPage& page() const { return *Formmain->entry; }
    EntryForm& form() const { return Formmain->entry->form; }

    template <class Widget = QWidget>
    Widget* widget(const QString& name) const
    {
        return Formmain->findChild<Widget*>(name);
    }

    // Types a text into an edit or the edit of a combo box, replacing what it holds. Chinese
    // characters arrive as the input method commits them, one at a time.
    void type(const QString& name, const QString& text) const
    {
        QWidget* target = widget(name);
        QLineEdit* edit = qobject_cast<QLineEdit*>(target);
        if (auto* combo = qobject_cast<QComboBox*>(target))
            edit = combo->lineEdit();
        target->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        for (QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClick(edit, c.toLatin1());
                continue;
            }
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QCoreApplication::sendEvent(edit, &commit);
        }
    }

    // The form of a payer with one item line, 2 x 50 of 工本费, as the operator fills it in.
    void fillForm(const QString& payer) const
    {
        form().ComboBox1.setText(payer);
        form().Edit25.setText(QStringLiteral("工本费"));
        form().Edit29.setText(QStringLiteral("2"));
        form().Edit33.setText(QStringLiteral("50"));
    }

    // The widget that has the focus in the main window.
    QWidget* focused() const { return Formmain->focusWidget(); }

    // A stored form as a save leaves it: every number present, zero where nothing was entered.
    void addDocument(int xh, const QVariantMap& columns = {})
    {
        QVariantMap values{{"xh", xh}, {"drq", QDateTime(QDate(2026, 3, 1), QTime(0, 0))}, {"hjje", 0.0}};
        for (const char* stem : {"je", "sl", "dj"})
            for (int line = 1; line <= 5; ++line)
                values.insert(QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(line), 0.0);
        values.insert(columns);
        QStringList names = values.keys();
        QStringList params;
        for (const QString& name : names)
            params << QLatin1Char(':') + name;
        folder.exec(QStringLiteral("insert into wy_djb(%1) values(%2)").arg(names.join(','), params.join(',')), values);
    }

    void addPayer(const QString& name, const QVariant& initials)
    {
        folder.exec(QStringLiteral("insert into wy_jkdwb(pyzjh,jkdwmc) values(:pyzjh,:jkdwmc)"),
                    {{"pyzjh", initials}, {"jkdwmc", name}});
    }

    // The first row of a select, each column as the program reads it as text.
    QHash<QString, QString> firstRow(const QString& select) const
    {
        Query query(DemoDM->democnn, QStringLiteral("test"));
        query.addSql(select);
        query.open();
        QHash<QString, QString> row;
        for (const QString& name : query.fieldNames())
            row.insert(name, query.fieldByName(name).asString());
        return row;
    }

    // The columns of a row that differ from the texts expected, one line each; empty when none does.
    static QString differingColumns(const QHash<QString, QString>& row,
                                    const QList<std::pair<const char*, const char*>>& expected)
    {
        QStringList differing;
        for (const auto& [column, value] : expected)
            if (row.value(QLatin1String(column)) != QString::fromUtf8(value))
                differing << QStringLiteral("%1 is \"%2\", expected \"%3\"")
                                 .arg(QLatin1String(column), row.value(QLatin1String(column)), QString::fromUtf8(value));
        return differing.join(QLatin1Char('\n'));
    }

    void show()
    {
        Formmain->show();
        Formmain->activateWindow();
        if (!QTest::qWaitForWindowActive(Formmain))
            qWarning("the main window did not become active");
    }

    int count(const QString& table)
    {
        return folder.value(QStringLiteral("select count(*) from ") + table).toInt();
    }

    QString text(const QString& name) const
    {
        QWidget* target = widget(name);
        if (auto* combo = qobject_cast<QComboBox*>(target))
            return combo->currentText();
        return qobject_cast<QLineEdit*>(target)->text();
    }
};
