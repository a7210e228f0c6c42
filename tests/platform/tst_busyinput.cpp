#include "busyinput.h"
#include "filelock.h"
#include "testsupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QTimer>
#include <QSpontaneKeyEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window with a button, an edit and a shortcut, that counts its paints and what reached it.
class Window : public QWidget
{
public:
    Window()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(button);
        layout->addWidget(edit);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, [this] { ++shortcuts; });
        resize(200, 120);
    }

    QPushButton* button = new QPushButton(QStringLiteral("Go"), this);
    QLineEdit* edit = new QLineEdit(this);
    int clicks = 0;
    int shortcuts = 0;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

}

// The scope that holds the operator's input back during a long operation: the windows that were
// there take no input but still repaint; a window the operation opens takes its input; afterwards
// all is as before.
class TestBusyInput : public QObject
{
    Q_OBJECT

    // Acts on the window as the operator would; the number of things that reached it.
    static int act(Window& window, const QString& how)
    {
        if (how == QStringLiteral("click")) {
            QTest::mouseClick(window.button, Qt::LeftButton);
            return window.clicks;
        }
        if (how == QStringLiteral("keys")) {
            window.edit->setFocus();
            QTest::keyClicks(window.edit, QStringLiteral("ab"));
            return int(window.edit->text().size());
        }
        if (how == QStringLiteral("Space on the button")) {
            window.button->setFocus();
            QTest::keyClick(window.button, Qt::Key_Space);
            return window.clicks;
        }
        if (how == QStringLiteral("shortcut")) {
            QTest::keyClick(&window, Qt::Key_F5);
            return window.shortcuts;
        }
        if (how == QStringLiteral("input method")) {
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("长沙"));
            QCoreApplication::sendEvent(window.edit, &commit);
            return int(window.edit->text().size());
        }
        // The close box: the window system's close, which the widget closes on when it accepts it
        // (sent as the toolkit sends it, without losing its origin).
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        qApp->notify(&window, &close);
        return close.isAccepted() ? 1 : 0;
    }

private slots:
    void inputIsDroppedWhilePaintsGoOn_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("reached"); // without the scope
        QTest::newRow("click") << "click" << 1;
        QTest::newRow("keys") << "keys" << 2;
        QTest::newRow("Space on the button") << "Space on the button" << 1;
        QTest::newRow("shortcut") << "shortcut" << 1;
        QTest::newRow("input method") << "input method" << 2;
        QTest::newRow("close box") << "close box" << 1;
    }
    void inputIsDroppedWhilePaintsGoOn()
    {
        QFETCH(QString, how);
        Window window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        {
            const BusyInputScope busy;
            QCOMPARE(act(window, how), 0);
            bool timed = false;
            QTimer::singleShot(0, [&timed] { timed = true; });
            const int paints = window.paints;
            window.update();
            QTRY_VERIFY(timed && window.paints > paints);
        }
        QTEST(act(window, how), "reached");
    }

    // A dialog that the operation opens while the scope lives takes clicks and keys.
    void windowOpenedDuringTheScopeTakesInput()
    {
        Window window;
        window.show();
        const BusyInputScope busy;
        Window dialog;
        dialog.show();
        QCOMPARE(act(dialog, QStringLiteral("click")), 1);
        QCOMPARE(act(dialog, QStringLiteral("keys")), 2);
        QCOMPARE(act(window, QStringLiteral("click")), 0);
    }

    // While a read waits for another program's lock on its file, the hour-glass shows; once the wait
    // is over, the windows' own cursor is back.
    void busyCursorWhileAFileWaits()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("quorvi.ini"));
        QVERIFY(writeBytes(name, "[Judge]\n"));
        showBusyCursorWhileFilesWait();
        const filelock::WaitIndicator busyCursor = filelock::setWaitIndicator({});
        QList<int> cursors; // the shape over the windows after each call, -1 for their own
        filelock::setWaitIndicator([&](bool waiting) {
            busyCursor(waiting);
            cursors << (QGuiApplication::overrideCursor() ? int(QGuiApplication::overrideCursor()->shape()) : -1);
        });
        const auto restore = qScopeGuard([&] { filelock::setWaitIndicator(busyCursor); });
        const HeldLock lock(name);
        QVERIFY(lock.held());
        QByteArray content;
        QVERIFY(!raisedBy([&] { readWholeFile(name, content); }).isEmpty());
        QCOMPARE(cursors, QList<int>({int(Qt::WaitCursor), -1}));
    }
};

QTEST_MAIN(TestBusyInput)
#include "tst_busyinput.moc"
