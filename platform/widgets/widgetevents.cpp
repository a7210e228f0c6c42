#include "widgetevents.h"

#include "guard.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace {

constexpr char16_t PasteCharacter = 0x16; // Ctrl+V
constexpr char16_t CutCharacter = 0x18;   // Ctrl+X

// The character that a key press types, or 0 for keys that type none (arrows, function keys).
// Paste and cut are the control characters of Ctrl+V and Ctrl+X, so that a key filter that takes
// only certain characters keeps unchecked text out.
QChar typedCharacter(const QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste))
        return QChar(PasteCharacter);
    if (event->matches(QKeySequence::Cut))
        return QChar(CutCharacter);
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return QChar();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(WidgetEvents::Enter);
    case Qt::Key_Backspace: return QChar(WidgetEvents::Backspace);
    case Qt::Key_Escape: return QChar(WidgetEvents::Escape);
    default: break;
    }
    const QString text = event->text();
    if (text.size() == 1 && text[0].isPrint())
        return text[0];
    return QChar();
}

// Entering and leaving are moves of the focus between the controls of one window. A switch to
// another window (a dialog, a message box) or a popup menu leaves the control the focused one of
// its window: neither.
bool movedWithinWindow(const QEvent* event)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}

void focusOn(QWidget* widget)
{
    widget->setFocus(Qt::TabFocusReason);
    // Also when the window gets the focus back only later, after a dialog has closed.
    QLineEdit* edit = qobject_cast<QLineEdit*>(widget);
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        edit = combo->lineEdit();
    if (edit)
        edit->selectAll();
}

WidgetEvents::WidgetEvents(QWidget* widget) : QObject(widget)
{
    setObjectName(QStringLiteral("WidgetEvents"));
    widget->installEventFilter(this);
    // Keys typed into a combo box and clicks on a grid reach their inner widgets.
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(this);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        area->viewport()->installEventFilter(this);
}

WidgetEvents* WidgetEvents::of(QWidget* widget)
{
    if (auto* existing = widget->findChild<WidgetEvents*>(QStringLiteral("WidgetEvents"), Qt::FindDirectChildrenOnly))
        return existing;
    return new WidgetEvents(widget);
}

// Text that an input method commits passes the key handler character by character, as typed keys
// do. Returns true when the handler changed it and the changed text went to the widget instead.
bool WidgetEvents::filterCommittedText(QObject* watched, const QInputMethodEvent* event)
{
    const QString committed = event->commitString();
    QString passed;
    for (QChar typed : committed) {
        QChar key = typed;
        guarded([&] { keyPress(key); });
        if (!key.isNull())
            passed += key;
    }
    if (passed == committed)
        return false;
    QInputMethodEvent replaced(event->preeditString(), event->attributes());
    replaced.setCommitString(passed, event->replacementStart(), event->replacementLength());
    QCoreApplication::sendEvent(watched, &replaced);
    return true;
}

bool WidgetEvents::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (!keyPress)
            break;
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        QChar key = typedCharacter(keyEvent);
        if (key.isNull())
            break;
        const QChar original = key;
        guarded([&] { keyPress(key); });
        if (key.isNull())
            return true;
        if (key != original) {
            QKeyEvent replaced(QEvent::KeyPress, 0, keyEvent->modifiers(), QString(key));
            QCoreApplication::sendEvent(watched, &replaced);
            return true;
        }
        break;
    }
    case QEvent::InputMethod:
        if (keyPress && filterCommittedText(watched, static_cast<QInputMethodEvent*>(event)))
            return true;
        break;
    case QEvent::FocusIn:
        if (enter && watched == parent() && movedWithinWindow(event))
            guarded(enter);
        break;
    case QEvent::FocusOut:
        if (exit && watched == parent() && movedWithinWindow(event))
            guarded(exit);
        break;
    case QEvent::MouseButtonDblClick:
        if (doubleClick)
            guarded(doubleClick);
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
