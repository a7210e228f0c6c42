#pragma once

#include "fonts.h"

#include <QComboBox>
#include <QSize>
#include <QString>

class QAbstractButton;
class QPushButton;
class QDialog;
class QLineEdit;
class QTableView;

// Small helpers for building the program's windows.

// Gives a control its name, by which the program's code, tests and tools find it.
template <class Widget>
Widget* named(Widget* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// The frame of one of the program's dialogs: its name, its caption as the whole window title, the
// Song-style font, a fixed size and a title bar with or without a close box.
struct DialogFrame
{
    QString name;
    QString caption;
    QSize size;
    int fontPixels = 12;
    bool closeBox = false;
};
void setUpDialog(QDialog* dialog, const DialogFrame& frame);
// After its layout is filled: the dialog grows beyond its frame's size where its layout cannot show
// every text whole in it; room that lists and edits would only like to have does not grow it.
void growToContents(QDialog* dialog);

// A window's restored size, kept within the available area of its screen with the window manager's
// frame around it.
void resizeWithinScreen(QWidget* window, QSize size);
// A window moved to the middle of the available area of its screen.
void centerOnScreen(QWidget* window);

// Enter on a focused push button clicks it, in every window of the program.
void enterClicksFocusedButton();

// A small button at least of the given size, and wide and tall enough for its text in its font.
void fitToText(QPushButton* button, QSize atLeast);

// An edit at least wide enough to show the sample text whole, beside its text margins.
void wideEnoughFor(QLineEdit* edit, const QString& sample);

// A small button over the right end of an edit, with the edit's text kept clear of it.
void putButtonInside(QLineEdit* edit, QAbstractButton* button);

// Enter or a double-click on a pick list's grid clicks its button (确定).
void pickWith(QTableView* grid, QAbstractButton* button);

// A password edit: every character shows as "*".
void showAsPassword(QLineEdit* edit);

// A combo box that the mouse wheel changes only while it has the focus; passing over it with the
// wheel changes nothing.
void wheelOnlyWithFocus(QComboBox* combo);

// A combo box whose list holds names from stored data: its size comes from the given number of
// characters, never from the names, so that no stored name widens the window around it, and the
// layout gives it its width. The list it drops down is as wide as its longest name needs, within
// the screen, measured only when it drops down: a list of thousands of payers is filled again at
// every save.
class StoredNamesBox : public QComboBox
{
public:
    explicit StoredNamesBox(int characters, QWidget* parent = nullptr);
    void showPopup() override;
};
