#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;
class QWidget;

// The text of one edit or combo box, owned by the program and mirrored by its widget.
// Assigning a text that differs from the current one stores it, shows it in the widget and then
// runs the change handler at once, nested inside the assignment, exactly as typing would; the same
// text again runs nothing. Typing in the widget enters through the same path.
class TextField
{
public:
    TextField() = default;
    TextField(const TextField&) = delete;
    TextField& operator=(const TextField&) = delete;

    const QString& text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    void setText(const QString& text);

    // The change handler; it may throw, the error then ends the assignment that ran it.
    void onChange(std::function<void()> handler) { m_onChange = std::move(handler); }

    // The drop-down list of a combo box.
    const QStringList& items() const { return m_items; }
    // Empties the text and the list.
    void clear();
    // Adds the entries to the list in their order, the widget's list updated once; the text stays
    // as it is.
    void addItems(const QStringList& items);

    void bind(QLineEdit* edit);
    void bind(QComboBox* combo);
    QWidget* widget() const;
    // Moves the focus to the widget as the program's own code does; a field without one has none.
    void setFocus() const;

private:
    void change(const QString& text, bool mirror);
    void typed(const QString& text);
    void showText();
    void showItems();

    QString m_text;
    QStringList m_items;
    std::function<void()> m_onChange;
    QPointer<QLineEdit> m_edit;
    QPointer<QComboBox> m_combo;
};
