#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

// Holds the operator's input back from the program's windows while a long operation runs and lets
// pending events run: for as long as it lives, the windows that existed when it began take no
// mouse, key, wheel, touch or input-method events and are not closed from their close box, so that
// no command starts inside the operation. They still repaint, and timers run. Windows made later
// (a message box, a preview or a print dialog that the operation opens itself) take input as usual.
class BusyInputScope : public QObject
{
public:
    BusyInputScope();
    ~BusyInputScope() override;
    BusyInputScope(const BusyInputScope&) = delete;
    BusyInputScope& operator=(const BusyInputScope&) = delete;

    // Lets pending events run, so that the windows repaint, once 40 ms have passed since they last
    // did; a long operation calls it after each step.
    void letWindowsRepaint();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QWidget>> m_heldBack;
    QElapsedTimer m_sinceRepaint;
};

// The hour-glass for as long as it lives.
struct BusyCursor
{
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// From now on the hour-glass shows while a read or write of a file waits for another program's
// lock on it.
void showBusyCursorWhileFilesWait();
