#include "Global.h"
#include "environment.h"
#include "testsupport.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <unistd.h>

// Saves the settings of the program folder named by its first argument over and over, with a value
// that makes the file grow and shrink, until it is killed. Says "saving" once the first save is done.
// Further arguments: "without-fallocate", the file system seems to have no fallocate; "pausing", it
// rests 10 ms after each save, as a copy in use saves on an operator's action, never back to back.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::optional<FallocateRefusal> noFallocate;
    bool pausing = false;
    for (int argument = 2; argument < argc; ++argument) {
        if (std::strcmp(argv[argument], "without-fallocate") == 0)
            noFallocate.emplace();
        else if (std::strcmp(argv[argument], "pausing") == 0)
            pausing = true;
        else
            return 2;
    }
    // The administrator may make files in any folder. As the user nobody, a folder without write
    // bits refuses temporary files, as it does for an office user.
    constexpr unsigned nobody = 65534; // user and group
    if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0))
        return 3;
    environment::setProgramFolder(QString::fromLocal8Bit(argv[1]));
    environment::setExecutableName(QStringLiteral("quorvi"));
    TGlobal settings;
    for (int round = 0;; ++round) {
        settings.jsry = QString(round % 5 * 20, QChar(0x5F20)); // 张
        settings.SaveSettings();
        if (round == 0) {
            std::puts("saving");
            std::fflush(stdout);
        }
        if (pausing)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
