#include "textfield.h"

#include "guard.h"
#include "widgetevents.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

void TextField::setText(const QString& text)
{
    change(text, true);
}

void TextField::change(const QString& text, bool mirror)
{
    if (text == m_text)
        return;
    m_text = text;
    if (mirror)
        showText();
    if (m_onChange)
        m_onChange();
}

void TextField::clear()
{
    m_items.clear();
    showItems();
    setText(QString());
}

void TextField::addItems(const QStringList& items)
{
    m_items += items;
    showItems();
}

void TextField::typed(const QString& text)
{
    // The widget already shows what was typed; a handler that changes it shows its own text.
    guarded([&] { change(text, false); });
}

void TextField::showText()
{
    if (m_edit && m_edit->text() != m_text) {
        const QSignalBlocker blocker(m_edit);
        m_edit->setText(m_text);
    }
    if (m_combo && m_combo->currentText() != m_text) {
        const QSignalBlocker blocker(m_combo);
        m_combo->setEditText(m_text);
    }
}

void TextField::showItems()
{
    if (!m_combo)
        return;
    const QSignalBlocker blocker(m_combo);
    m_combo->clear();
    m_combo->addItems(m_items);
    m_combo->setCurrentIndex(-1);
    m_combo->setEditText(m_text);
}

void TextField::bind(QLineEdit* edit)
{
    m_edit = edit;
    showText();
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this](const QString& text) { typed(text); });
}

void TextField::bind(QComboBox* combo)
{
    m_combo = combo;
    showItems();
    // Typing, choosing from the list and turning the mouse wheel over the box all change its text;
    // the program's own assignments reach the box with its signals blocked.
    QObject::connect(combo, &QComboBox::currentTextChanged, combo, [this](const QString& text) { typed(text); });
}

QWidget* TextField::widget() const
{
    if (m_edit)
        return m_edit;
    return m_combo;
}

void TextField::setFocus() const
{
    if (QWidget* bound = widget())
        focusOn(bound);
}
