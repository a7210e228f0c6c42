#pragma once

#include "EntryPage.h"
#include "formmain.h"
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
        Formmain->show();
        Formmain->activateWindow();
        if (!QTest::qWaitForWindowActive(Formmain))
            qWarning("the main window did not become active");
    }
    ~EntryFixture()
    {
        delete Formmain;
        Formmain = nullptr;
    }

    ProgramFolder folder;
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

    // The widget that has the focus in the main window.
    QWidget* focused() const { return Formmain->focusWidget(); }

    QString text(const QString& name) const
    {
        QWidget* target = widget(name);
        if (auto* combo = qobject_cast<QComboBox*>(target))
            return combo->currentText();
        return qobject_cast<QLineEdit*>(target)->text();
    }
};
