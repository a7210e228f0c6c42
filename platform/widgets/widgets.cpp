/*
 * Helpers that shape the program's dialogs and controls: dialog frames and sizes, window placement
 * on the screen, button and edit widths measured with font metrics, and behaviour added through
 * event filters. Two private filters carry that behaviour: one, installed once on the whole
 * application, turns Enter on an enabled push button into a click; the other, owned by a combo
 * box, holds back wheel events while the box lacks the focus. setUpDialog installs the Enter
 * filter, so every dialog built through it gets that behaviour. Pick lists route Enter and
 * double-clicks to a button through WidgetEvents, and StoredNamesBox measures its names only when
 * its list drops down.
 */
#include "widgets.h"

#include "widgetevents.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QWindow>

namespace {

// Installed on the application, so it sees every object's key presses before they arrive; it acts
// only on enabled push buttons.
class ButtonEnterKey : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // The keypad modifier is masked out, so the number pad's Enter counts as plain: it
            // carries KeypadModifier alone, which masks to NoModifier, while Shift+Enter or
            // Ctrl+Enter pass on untouched.
            const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
            auto* button = qobject_cast<QPushButton*>(watched);
            if (enter && plain && button && button->isEnabled()) {
                button->click();
                // Returning true ends the event here, so nothing else acts on the same Enter after
                // the click.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

class FocusedWheel : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The cast holds because wheelOnlyWithFocus installs this filter only on combo boxes;
        // returning true keeps the box from changing its item.
        if (event->type() == QEvent::Wheel && !static_cast<QWidget*>(watched)->hasFocus()) {
            event->ignore(); // the window around it may scroll
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}

void setUpDialog(QDialog* dialog, const DialogFrame& frame)
{
    dialog->setObjectName(frame.name);
    dialog->setWindowTitle(frame.caption);
    // With CustomizeWindowHint and only the title hint, the title bar gets no minimize or maximize
    // button; the close button comes only when the frame asks for it.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (frame.closeBox)
        flags |= Qt::WindowCloseButtonHint;
    dialog->setWindowFlags(flags);
    dialog->setFont(songFont(frame.fontPixels));
    dialog->setFixedSize(frame.size);
    // Called for every dialog; the filter is installed only on the first call.
    enterClicksFocusedButton();
}

// expandedTo keeps each dimension at least as large as it is, so the dialog never shrinks: a
// 400×300 dialog whose layout needs 420×280 becomes 420×300.
void growToContents(QDialog* dialog) { dialog->setFixedSize(dialog->size().expandedTo(dialog->minimumSizeHint())); }

namespace {

// The room that the window manager's frame takes around a window: what it takes around a window of
// the program that it frames already (a maximized one may have no borders), and at least room for a
// title bar and borders as most desktops draw them.
QMargins windowFrame()
{
    constexpr QMargins usual(4, 30, 4, 4);
    // The frame of the first visible top-level window that has a native window is taken for every
    // window, each side raised to the usual margin.
    for (const QWidget* shown : QApplication::topLevelWidgets())
        if (shown->isVisible() && shown->windowHandle()) {
            const QMargins frame = shown->windowHandle()->frameMargins();
            return QMargins(qMax(frame.left(), usual.left()), qMax(frame.top(), usual.top()),
                            qMax(frame.right(), usual.right()), qMax(frame.bottom(), usual.bottom()));
        }
    // Before any window shows, only the usual margins apply.
    return usual;
}

}

void resizeWithinScreen(QWidget* window, QSize size)
{
    const QScreen* screen = window->screen();
    // With an available area of 1920×1040 and the usual margins, the size is bounded to 1912×1006;
    // without a screen it is used as given.
    window->resize(screen ? size.boundedTo(screen->availableGeometry().size().shrunkBy(windowFrame())) : size);
}

void centerOnScreen(QWidget* window)
{
    // Puts the centre of the window's own rectangle on the centre of the available area; the
    // window manager's frame is not counted.
    if (const QScreen* screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

void enterClicksFocusedButton()
{
    // The static pointer makes the installation happen once per process; after setParent the
    // application owns the filter.
    static ButtonEnterKey* filter = nullptr;
    if (filter)
        return;
    filter = new ButtonEnterKey;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

void fitToText(QPushButton* button, QSize atLeast)
{
    const QFontMetrics metrics(button->font());
    constexpr int padding = 8; // the button's frame and a little air
    // Text advance plus padding for the width, font height plus half the padding for the height,
    // each raised to atLeast: text 60 wide, height 14 and atLeast 75×25 give 75×25; text 90 wide
    // gives width 98.
    button->setFixedSize(qMax(atLeast.width(), metrics.horizontalAdvance(button->text()) + padding),
                         qMax(atLeast.height(), metrics.height() + padding / 2));
}

void wideEnoughFor(QLineEdit* edit, const QString& sample)
{
    const QMargins margins = edit->textMargins();
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    constexpr int air = 4; // the edit's own inner margin and the caret
    // A sample 100 pixels wide, no text margins and a frame of 2 give 100 + 2 × (2 + 4) = 112.
    edit->setMinimumWidth(QFontMetrics(edit->font()).horizontalAdvance(sample) + margins.left() + margins.right()
                          + 2 * (frame + air));
}

void putButtonInside(QLineEdit* edit, QAbstractButton* button)
{
    // The layout is set on the edit itself; the stretch pushes the button to the right end, one
    // pixel from the border.
    auto* inside = new QHBoxLayout(edit);
    inside->setContentsMargins(0, 0, 1, 0);
    inside->addStretch();
    inside->addWidget(button);
    // The right text margin takes the button's width at this moment; a later change of that width
    // is not followed.
    edit->setTextMargins(0, 0, button->width() + 1, 0);
}

void pickWith(QTableView* grid, QAbstractButton* button)
{
    WidgetEvents* events = WidgetEvents::of(grid);
    // Assigning replaces any key handler that the grid's WidgetEvents had before.
    events->keyPress = [button](QChar& key) {
        if (key == QChar(WidgetEvents::Enter)) {
            // A cleared key makes the event filter consume the Enter, so the grid does not act on
            // it as well.
            key = QChar();
            button->click();
        }
    };
    // Double-clicks on the grid's viewport arrive here too, since WidgetEvents also watches a
    // scroll area's viewport.
    events->doubleClick = [button] { button->click(); };
}

void showAsPassword(QLineEdit* edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
}

StoredNamesBox::StoredNamesBox(int characters, QWidget* parent) : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(characters);
}

void StoredNamesBox::showPopup()
{
    // The list drops down as wide as the box or as its view's least width, whichever is larger: that
    // least width follows the names.
    QAbstractItemView* list = view();
    const QFontMetrics metrics(list->font());
    int widest = 0;
    // Every item is measured each time the list drops down, so the cost grows with the number of
    // names.
    for (int row = 0; row < count(); ++row)
        widest = qMax(widest, metrics.horizontalAdvance(itemText(row)));
    constexpr int itemMargins = 16; // the item's own margins and the list's frame
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // The frame of the window that holds the list lies around it.
    const auto* holder = qobject_cast<const QFrame*>(list->parentWidget());
    // The holder's frame lies on both sides of the list, hence twice its width.
    const int frame = holder ? 2 * holder->frameWidth() : 0;
    const QScreen* shownOn = screen();
    const int room = shownOn ? shownOn->availableGeometry().width() - frame : QWIDGETSIZE_MAX;
    // The view's least width is capped by the room on the screen; QComboBox then opens the list at
    // least as wide as the box.
    list->setMinimumWidth(qMin(widest + itemMargins + scrollBar, room));
    QComboBox::showPopup();
}

void wheelOnlyWithFocus(QComboBox* combo)
{
    combo->setFocusPolicy(Qt::StrongFocus);
    // StrongFocus leaves out wheel focus, so the wheel never gives the box the focus; the filter
    // is a child of the box and goes with it.
    combo->installEventFilter(new FocusedWheel(combo));
}
