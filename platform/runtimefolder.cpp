#include "runtimefolder.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kVariable[] = "XDG_RUNTIME_DIR";

// Whether the program named the runtime folder itself: the user's programs do not get it.
bool g_named = false;
// The folder made for the purpose, removed at exit.
std::string g_madeFolder;

void removeMadeFolder()
{
    rmdir(g_madeFolder.c_str()); // kept when something was put there
}

bool isPrivateFolder(const std::string &folder)
{
    struct stat status
    {
    };
    return !folder.empty() && stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == geteuid() && (status.st_mode & 07777) == 0700;
}

std::string temporaryFolder()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string folder = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

void nameRuntimeFolder(const std::string &privateFolder)
{
    const char *given = std::getenv(kVariable);
    if (given != nullptr && given[0] == '/')
        return;
    std::string folder = privateFolder;
    if (!isPrivateFolder(folder)) {
        std::string pattern = temporaryFolder() + "/quorvel-runtime-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return; // Qt's own fallback then, with its warning
        folder = g_madeFolder = pattern;
        std::atexit(removeMadeFolder);
    }
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    setenv(kVariable, folder.c_str(), 1);
    g_named = true;
}

QProcessEnvironment userEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (g_named)
        environment.remove(QLatin1String(kVariable));
    return environment;
}

} // namespace platform
