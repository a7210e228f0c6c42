#include "shell.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <memory>

namespace shell {

namespace {

QString g_title;
bool g_terminate = false;
Script* g_script = nullptr;

QMessageBox::Icon toQtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Stop: return QMessageBox::Critical;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The window manager draws a box's caption in a font of its own, beside its icon and title-bar
// buttons, and cuts what does not fit. The box is made wide enough for the caption in its own
// font, bold, beside room for those.
void widenForCaption(QMessageBox& box)
{
    constexpr int titleBarButtons = 120;
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont bold = box.font();
    bold.setBold(true);
    const int width = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + titleBarButtons;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

int showBox(const QString& text, const QString& caption, Buttons buttons, Icon icon)
{
    QMessageBox box(toQtIcon(icon), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    widenForCaption(box);
    if (buttons == Buttons::OkCancel) {
        // The data grids' own question, in the English of their platform.
        QAbstractButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box.exec();
        return box.clickedButton() == ok ? Ok : Cancel;
    }
    if (buttons != Buttons::Ok) {
        QAbstractButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        QAbstractButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        if (buttons == Buttons::YesNoCancel)
            box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole); // Escape and the close box too
        box.exec();
        if (box.clickedButton() == no)
            return No;
        return buttons == Buttons::YesNo || box.clickedButton() == yes ? Yes : Cancel;
    }
    box.addButton(QMessageBox::Ok);
    box.exec();
    return Ok;
}

}

int record(Box::Kind kind, const QString& caption, const QString& text, Buttons buttons, Icon icon)
{
    g_script->m_boxes.append({kind, caption, text, icon});
    if (!g_script->m_answers.isEmpty())
        return g_script->m_answers.takeFirst();
    return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Ok : Yes;
}

void setApplicationTitle(const QString& title)
{
    // Only the program's own boxes carry it: the toolkit would append a display name to every
    // window title.
    g_title = title;
}

QString applicationTitle() { return g_title; }

void showMessage(const QString& text)
{
    if (g_script) {
        record(Box::Message, g_title, text, Buttons::Ok, Icon::None);
        return;
    }
    showBox(text, g_title, Buttons::Ok, Icon::None);
}

void showError(const QString& text)
{
    if (g_script) {
        record(Box::Error, g_title, text, Buttons::Ok, Icon::Stop);
        return;
    }
    showBox(text, g_title, Buttons::Ok, Icon::Stop);
}

int messageBox(const QString& text, const QString& caption, Buttons buttons, Icon icon)
{
    if (g_script)
        return record(buttons == Buttons::Ok ? Box::Message : Box::Question, caption, text, buttons, icon);
    return showBox(text, caption, buttons, icon);
}

QString scriptedFileName(const QString& filter);

namespace {

// The extension of a type "description (*.extension)", without its dot.
QString typeExtension(const QString& type)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    return pattern.match(type).captured(1);
}

// "Excel files (*.xls) | *.xls": the description, which names its patterns as the toolkit wants.
QString toolkitFilter(const QString& filter) { return filter.section(QLatin1Char('|'), 0, 0).trimmed(); }

// The type of a file name among the types: the one whose extension the name has, else the chosen one.
int typeOfName(const QString& fileName, const QStringList& types, int chosen)
{
    const QString extension = QFileInfo(fileName).suffix();
    const auto type = std::find_if(types.begin(), types.end(), [&](const QString& t) {
        return typeExtension(t).compare(extension, Qt::CaseInsensitive) == 0;
    });
    return type == types.end() ? chosen : int(type - types.begin());
}

// Asks before an existing file is replaced; true when the operator lets it go.
bool mayReplace(const ReplacedFile& replaced, const SaveChoice& choice)
{
    const QString file = replaced ? replaced(choice) : QString();
    return file.isEmpty()
           || messageBox(QStringLiteral("%1 已存在。\n要替换它吗？").arg(QFileInfo(file).fileName()), QStringLiteral("询问"),
                         Buttons::YesNo, Icon::Question)
                  == Yes;
}

// Qt's own file dialog, which asks before it takes a name that would replace a file.
class FileDialog : public QFileDialog
{
public:
    FileDialog(const QStringList& types, const ReplacedFile& replaced)
        : QFileDialog(QApplication::activeWindow()), m_types(types), m_replaced(replaced)
    {
    }

    SaveChoice choice() const
    {
        const QString fileName = selectedFiles().value(0);
        return {fileName, typeOfName(fileName, m_types, qMax(0, int(m_types.indexOf(selectedNameFilter()))))};
    }

    void accept() override
    {
        const SaveChoice chosen = choice();
        // A folder's name opens the folder.
        if (QFileInfo(chosen.fileName).isDir() || mayReplace(m_replaced, chosen))
            QFileDialog::accept();
    }

private:
    QStringList m_types;
    ReplacedFile m_replaced;
};

// Qt's own save or open dialog over the types. A bare name to save gets the default extension, or
// that of the type the operator chooses.
SaveChoice runFileDialog(bool save, const QStringList& types, const QString& defaultExtension, const ReplacedFile& replaced)
{
    FileDialog dialog(types, replaced);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The question before a file is replaced is the program's own, asked where it knows which
    // files a save writes; the desktop's dialog would not ask it.
    dialog.setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(types);
    dialog.setDefaultSuffix(defaultExtension);
    if (save)
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& type) { dialog.setDefaultSuffix(typeExtension(type)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.choice();
}

// The names that a test gives the save dialog, as the operator would type them one after another
// while the dialog stays open: the first that may be written, or none.
SaveChoice scriptedSave(const QString& filter, const QStringList& types, const ReplacedFile& replaced)
{
    for (;;) {
        const QString fileName = scriptedFileName(filter);
        if (fileName.isEmpty())
            return {};
        const SaveChoice choice{fileName, typeOfName(fileName, types, 0)};
        if (mayReplace(replaced, choice))
            return choice;
    }
}

}

QString scriptedFileName(const QString& filter)
{
    g_script->m_fileDialogs.append(filter);
    return g_script->m_fileNames.isEmpty() ? QString() : g_script->m_fileNames.takeFirst();
}

QString existingFile(const SaveChoice& choice)
{
    const QFileInfo file(choice.fileName);
    return file.exists() && !file.isDir() ? choice.fileName : QString();
}

QString saveFileName(const QString& filter, const QString& defaultExtension, const ReplacedFile& replaced)
{
    if (g_script)
        return scriptedSave(filter, {}, replaced).fileName;
    return runFileDialog(true, {toolkitFilter(filter)}, defaultExtension, replaced).fileName;
}

QString openFileName(const QString& filter)
{
    if (g_script)
        return scriptedFileName(filter);
    return runFileDialog(false, {toolkitFilter(filter)}, QString(), {}).fileName;
}

SaveChoice saveFileAs(const QStringList& types, const ReplacedFile& replaced)
{
    if (g_script)
        return scriptedSave(types.join(QStringLiteral(";;")), types, replaced);
    return runFileDialog(true, types, typeExtension(types.value(0)), replaced);
}

QString inputBox(const QString& caption, const QString& prompt, const QString& defaultText)
{
    if (g_script) {
        g_script->m_boxes.append({Box::Input, caption, prompt, Icon::None});
        return g_script->m_inputs.isEmpty() ? defaultText : g_script->m_inputs.takeFirst();
    }
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextValue(defaultText);
    box.setOkButtonText(QStringLiteral("确定"));
    box.setCancelButtonText(QStringLiteral("取消"));
    return box.exec() == QDialog::Accepted ? box.textValue() : defaultText;
}

void beep()
{
    if (g_script) {
        ++g_script->m_beeps;
        return;
    }
    QApplication::beep();
}

void sleep(int milliseconds)
{
    if (g_script) {
        g_script->m_waits.append(milliseconds);
        if (g_script->m_onWait)
            g_script->m_onWait(milliseconds);
        return;
    }
    QThread::msleep(milliseconds);
}

namespace {

// How long the opener has to say whether it opened the folder.
constexpr int kOpenerWaitMs = 2500;

// Runs the opener on the folder and waits for its exit status. xdg-open ends at once when it has
// handed the folder to a file manager, and with a fault when it finds none. An opener still running
// after the wait (one that stays with the file manager it started) is taken to have opened the
// folder and left to end on its own.
bool openerOpens(const QString& opener, const QString& folder)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(opener, {folder});
    if (!process->waitForStarted())
        return false;
    process->waitForFinished(kOpenerWaitMs);
    if (process->state() != QProcess::NotRunning) {
        QProcess* running = process.release();
        QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
        return true;
    }
    return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

}

void openFolder(const QString& folder)
{
    QString opener = QStringLiteral("xdg-open");
    if (g_script) {
        g_script->m_folders.append(folder);
        opener = g_script->m_opener;
    }
    if (!opener.isEmpty() && !openerOpens(opener, folder))
        showMessage(QStringLiteral("文件已保存到：%1").arg(QDir::toNativeSeparators(folder)));
}

void terminate()
{
    g_terminate = true;
    QCoreApplication::quit();
}

bool terminateRequested() { return g_terminate; }

void processMessages() { QCoreApplication::processEvents(); }

Script::Script()
{
    g_script = this;
    g_terminate = false;
}

Script::~Script()
{
    g_script = nullptr;
    g_terminate = false;
}

QStringList Script::texts() const
{
    QStringList result;
    for (const Box& box : m_boxes)
        result.append(box.text);
    return result;
}

}
