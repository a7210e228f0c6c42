#pragma once

#include <QChar>
#include <QObject>
#include <functional>

class QInputMethodEvent;
class QWidget;

// Moves the focus as the program's own code does: an edit that receives it has its text selected,
// so that typing replaces the text, as after the Tab key.
void focusOn(QWidget* widget);

// The key and focus events of one widget as the program handles them: a typed character that the
// handler may change or discard (set to 0), focus entering and leaving, a double-click. Characters
// that an input method commits, and the paste and cut keys, reach the key handler too.
// Handlers run guarded, so an error ends only that one event.
class WidgetEvents : public QObject
{
public:
    static WidgetEvents* of(QWidget* widget);

    std::function<void(QChar& key)> keyPress;
    std::function<void()> enter;
    std::function<void()> exit;
    std::function<void()> doubleClick;

    static constexpr char16_t Enter = 13;
    static constexpr char16_t Backspace = 8;
    static constexpr char16_t Escape = 27;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WidgetEvents(QWidget* widget);
    bool filterCommittedText(QObject* watched, const QInputMethodEvent* event);
};
