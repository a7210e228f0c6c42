#include "Program.h"

#include "DataMod.h"
#include "Global.h"
#include "busyinput.h"
#include "dl.h"
#include "fonts.h"
#include "formmain.h"
#include "guard.h"
#include "shell.h"
#include "widgets.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <csignal>

namespace {

// The toolkit's own texts (context menus, the buttons of message boxes, the file and print dialogs)
// in Chinese, whatever the desktop's language.
void loadToolkitTranslations()
{
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

}

int RunProgram()
{
    // A write beyond the process's file-size limit fails like a write to a full disk, and is
    // reported as such, instead of ending the program with the operator's unsaved form.
    std::signal(SIGXFSZ, SIG_IGN);
    loadToolkitTranslations();
    registerSongFont();
    enterClicksFocusedButton();
    showBusyCursorWhileFilesWait();
    shell::setApplicationTitle(kApplicationTitle);
    // Settings that cannot be read (another program holds the file) end the program before anything
    // is typed, and before its end could write other settings over them.
    guarded([] { GlobalSettings = new TGlobal; });
    if (!GlobalSettings)
        return 1;
    DemoDM = new TDemoDM; // before the main window, whose grids show its lists
    Formmain = new TFormmain;
    Formdl = new TFormdl;

    Formmain->FormShow();
    if (!shell::terminateRequested()) {
        Formmain->showMaximized();
        QApplication::exec();
    }

    delete GlobalSettings; // writes the settings a last time
    GlobalSettings = nullptr;
    delete Formdl;
    Formdl = nullptr;
    delete Formmain;
    Formmain = nullptr;
    delete DemoDM;
    DemoDM = nullptr;
    return 0;
}
