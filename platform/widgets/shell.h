#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The program's way to the desktop: message boxes and questions, the application title, opening a
// folder in the file manager, ending the program and the message pump. Tests install a
// shell::Script, which records every box and folder and answers questions instead of the user.
namespace shell {

// Button identifiers as message boxes return them.
enum Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Warning, Question, Stop };

void setApplicationTitle(const QString& title);
QString applicationTitle();

// The plain message box: the text, captioned with the application title, and an OK button.
void showMessage(const QString& text);

// The default error box for an error that no handler catches.
void showError(const QString& text);

// A message box with its own caption, buttons and icon; returns the button pressed.
int messageBox(const QString& text, const QString& caption, Buttons buttons, Icon icon);

// The save dialog: the operator names a file to write. The filter is "description | pattern";
// a name typed without an extension gets the default one, and an existing file is chosen without a
// question. Returns the chosen name, empty when the operator cancelled.
QString saveFileName(const QString& filter, const QString& defaultExtension);

// Opens the folder in the desktop's file manager.
void openFolder(const QString& folder);

// Asks the program to end: the start-up stops and the message loop ends.
void terminate();
bool terminateRequested();

// Lets pending window events run (repaint, clicks) inside a long operation.
void processMessages();

// One message box as a test sees it.
struct Box
{
    enum Kind { Message, Error, Question } kind;
    QString caption;
    QString text;
};

// While a Script lives, boxes are recorded and answered from its queue (OK or Yes when it is empty),
// folders are recorded and not opened, and no window is shown.
class Script
{
public:
    Script();
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    void answer(int button) { m_answers.append(button); }
    // The name that the next save dialog returns; without one it returns "" (cancelled).
    void answerFileName(const QString& fileName) { m_fileNames.append(fileName); }
    // The filters of the save dialogs shown, in order.
    const QStringList& fileDialogs() const { return m_fileDialogs; }
    const QList<Box>& boxes() const { return m_boxes; }
    QStringList texts() const;
    const QStringList& openedFolders() const { return m_folders; }
    void clear() { m_boxes.clear(); m_folders.clear(); }

private:
    friend int record(Box::Kind, const QString&, const QString&, Buttons);
    friend void openFolder(const QString&);
    friend QString saveFileName(const QString&, const QString&);

    QList<int> m_answers;
    QStringList m_fileNames;
    QStringList m_fileDialogs;
    QList<Box> m_boxes;
    QStringList m_folders;
};

}
