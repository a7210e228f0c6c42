#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The program's way to the desktop: message boxes, questions and the input box, the application
// title, the beep, plain waits, opening a folder in the file manager, ending the program and the
// message pump. Tests install a shell::Script, which records every box, beep, wait and folder and
// answers questions and input boxes instead of the user.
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

// What the operator chose in a save dialog: the file's name and the index of its type.
struct SaveChoice
{
    QString fileName;
    int type = 0;
};
// Which existing file a save of the choice would replace; empty when none. Given to a save dialog,
// it makes the dialog ask "<file> 已存在。要替换它吗？" before that file is replaced; on No the
// dialog stays open for another name.
using ReplacedFile = std::function<QString(const SaveChoice& choice)>;
// The chosen file itself, when a file of that name exists.
QString existingFile(const SaveChoice& choice);

// The save dialog: the operator names a file to write. The filter is "description | pattern";
// a name typed without an extension gets the default one. An existing file is chosen without a
// question unless `replaced` names it. Returns the chosen name, empty when the operator cancelled.
QString saveFileName(const QString& filter, const QString& defaultExtension, const ReplacedFile& replaced = {});
// The open dialog: the operator picks an existing file; the filter as for the save dialog.
// Returns the chosen name, empty when the operator cancelled.
QString openFileName(const QString& filter);
// The save dialog offering several types of file, each "description (*.extension)", the first
// chosen at first. A name that ends in the extension of one of the types is of that type, whatever
// type the dialog shows; a name typed without an extension gets that of the type chosen. An
// existing file is replaced without a question unless `replaced` names it. Returns the name and the
// type's index; an empty name when the operator cancelled.
SaveChoice saveFileAs(const QStringList& types, const ReplacedFile& replaced = {});
// The input box: a caption, a prompt and an edit holding the default text. Returns the text
// typed, or the default when the user cancels.
QString inputBox(const QString& caption, const QString& prompt, const QString& defaultText);

// The system beep.
void beep();

// Waits on this thread, pumping nothing.
void sleep(int milliseconds);

// Opens the folder in the desktop's file manager through its opener, xdg-open. Where the opener
// cannot be started, crashes or ends with a fault (a desktop with no file manager: "no method
// available"), the plain message box "文件已保存到：<folder>" tells the operator where the files
// went. The opener ends at once once it has handed the folder on; it is given a few seconds, and
// one still running after them is taken to have opened the folder, so that it never holds up the
// program.
void openFolder(const QString& folder);

// Asks the program to end: the start-up stops and the message loop ends.
void terminate();
bool terminateRequested();

// Lets pending window events run (repaint, clicks) inside a long operation.
void processMessages();

// One message box as a test sees it.
struct Box
{
    enum Kind { Message, Error, Question, Input } kind;
    QString caption;
    QString text; // an input box's prompt
    Icon icon = Icon::None;
};

// While a Script lives, boxes are recorded and answered from its queues (OK or Yes when it is
// empty; an input box from its own queue, the default when that is empty), beeps and waits are
// counted instead of made, folders are recorded and not opened (unless the script names an opener
// of its own), and no window is shown.
class Script
{
public:
    Script();
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    void answer(int button) { m_answers.append(button); }
    // The name that the next save or open dialog returns; without one it returns "" (cancelled). A
    // dialog of several types returns the type whose extension the name has, the first when none has.
    void answerFileName(const QString& fileName) { m_fileNames.append(fileName); }
    // The filters of the save and open dialogs shown, in order; a dialog's several types joined by ";;".
    const QStringList& fileDialogs() const { return m_fileDialogs; }
    void answerInput(const QString& text) { m_inputs.append(text); }
    const QList<Box>& boxes() const { return m_boxes; }
    QStringList texts() const;
    const QStringList& openedFolders() const { return m_folders; }
    // From now on folders are opened by this program in the place of xdg-open, given the folder as
    // its one argument: a test's own opener that succeeds, fails, crashes or keeps running.
    void openFoldersWith(const QString& program) { m_opener = program; }
    int beeps() const { return m_beeps; }
    const QList<int>& waits() const { return m_waits; } // in milliseconds, in order
    // Runs at every wait, after it is recorded: a test acts there as if during the pause.
    void onWait(std::function<void(int milliseconds)> action) { m_onWait = std::move(action); }
    void clear() { m_boxes.clear(); m_folders.clear(); m_beeps = 0; m_waits.clear(); }

private:
    friend int record(Box::Kind, const QString&, const QString&, Buttons, Icon);
    friend QString inputBox(const QString&, const QString&, const QString&);
    friend void beep();
    friend void sleep(int);
    friend void openFolder(const QString&);
    friend QString scriptedFileName(const QString&);

    QList<int> m_answers;
    QStringList m_fileNames;
    QStringList m_fileDialogs;
    QStringList m_inputs;
    QList<Box> m_boxes;
    QStringList m_folders;
    QString m_opener; // none: a folder counts as opened
    int m_beeps = 0;
    QList<int> m_waits;
    std::function<void(int)> m_onWait;
};

}
