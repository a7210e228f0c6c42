#include "Global.h"
#include "environment.h"
#include "testsupport.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

// Saves the settings of the program folder named by its first argument over and over, with a value
// that makes the file grow and shrink, until it is killed. Says "saving" once the first save is done.
// With a second argument "without-fallocate", the file system seems to have no fallocate.
int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 3 && std::strcmp(argv[2], "without-fallocate") == 0))
        return 2;
    std::optional<FallocateRefusal> noFallocate;
    if (argc == 3)
        noFallocate.emplace();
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
    }
}
