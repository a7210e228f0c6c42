#include "busyinput.h"

#include "filelock.h"
#include "shell.h"

#include <QApplication>
#include <QEvent>
#include <optional>

namespace {

// How often the windows get to repaint during a long operation.
constexpr qint64 kRepaintMs = 40;

bool isUserInput(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    case QEvent::Close:
        return event.spontaneous(); // the close box; the program may still close its own windows
    default:
        return false;
    }
}

// The window whose widget, or whose shortcut, the event goes to.
QWidget* windowOf(QObject* receiver)
{
    for (QObject* object = receiver; object; object = object->parent())
        if (object->isWidgetType())
            return static_cast<QWidget*>(object)->window();
    return QApplication::activeWindow();
}

}

BusyInputScope::BusyInputScope()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        m_heldBack.append(window);
    qApp->installEventFilter(this);
    m_sinceRepaint.start();
}

BusyInputScope::~BusyInputScope() { qApp->removeEventFilter(this); }

void BusyInputScope::letWindowsRepaint()
{
    if (m_sinceRepaint.elapsed() < kRepaintMs)
        return;
    shell::processMessages();
    m_sinceRepaint.restart();
}

bool BusyInputScope::eventFilter(QObject* watched, QEvent* event)
{
    // A window of the window system hands its input on to its widgets, which are filtered here.
    if (watched->isWindowType() || !isUserInput(*event))
        return false;
    QWidget* window = windowOf(watched);
    if (!window || !m_heldBack.contains(window))
        return false;
    if (event->type() == QEvent::Close)
        event->ignore(); // the window stays open
    else if (event->type() == QEvent::ShortcutOverride)
        event->accept(); // the key goes to the widget, where it is dropped, and starts no shortcut
    return true;
}

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

void showBusyCursorWhileFilesWait()
{
    filelock::setWaitIndicator([](bool waiting) {
        static std::optional<BusyCursor> cursor;
        if (waiting)
            cursor.emplace();
        else
            cursor.reset();
    });
}
