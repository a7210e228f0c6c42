#include "Program.h"

#include "DataMod.h"
#include "Global.h"
#include "dl.h"
#include "formmain.h"
#include "shell.h"

#include <QApplication>

int RunProgram()
{
    GlobalSettings = new TGlobal;
    shell::setApplicationTitle(kApplicationTitle);
    Formmain = new TFormmain;
    DemoDM = new TDemoDM;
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
    delete DemoDM;
    DemoDM = nullptr;
    delete Formmain;
    Formmain = nullptr;
    return 0;
}
