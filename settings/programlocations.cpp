#include "programlocations.h"

#include "files/pathtext.h"
#include "settingsstore.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {

namespace {

constexpr std::string_view kProgramFolderName = "quorvel/";

// Files the install rules put beside bin/ and a build or copied folder lacks: the desktop
// entry, and for an install of the command line alone its man page (plain or compressed).
constexpr std::string_view kInstalledLayoutMarkers[] = {
    "../share/applications/org.quorvel.Quorvel.desktop",
    "../share/man/man1/quorvel-cli.1",
    "../share/man/man1/quorvel-cli.1.gz",
};

bool exists(const std::string &path)
{
    struct stat status
    {
    };
    return stat(path.c_str(), &status) == 0;
}

// An installed copy serves every user of the system, so it never writes into its own folder,
// even for a user who can (root, or an install into the user's own prefix).
bool isInstalledCopy(const std::string &programFolder)
{
    for (const std::string_view marker : kInstalledLayoutMarkers) {
        if (exists(programFolder + std::string(marker)))
            return true;
    }
    return false;
}

std::string withSlash(std::string folder)
{
    if (!folder.ends_with('/'))
        folder += '/';
    return folder;
}

// An XDG variable as the base directory rules read it: only an absolute path counts.
std::optional<std::string> absoluteVariable(const LocationFacts &facts, const char *name)
{
    std::optional<std::string> value = facts.variable(name);
    if (!value || !value->starts_with('/'))
        return std::nullopt;
    return withSlash(std::move(*value));
}

std::string homeFolder(const LocationFacts &facts)
{
    if (const auto home = absoluteVariable(facts, "HOME"))
        return *home;
    if (const passwd *entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return withSlash(entry->pw_dir);
    return "/";
}

std::string baseFolder(const LocationFacts &facts, const char *variable,
                       std::string_view homeRelativeDefault)
{
    if (const auto folder = absoluteVariable(facts, variable))
        return *folder;
    return homeFolder(facts) + std::string(homeRelativeDefault);
}

// mkdir -p with mode 0700 for every folder it makes.
bool makeFolders(const std::string &folder)
{
    struct stat status
    {
    };
    if (stat(folder.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode);
    std::string path = folder;
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    const std::string_view parent = files::folderOfPath(path);
    if (parent.size() > 1 && !makeFolders(std::string(parent)))
        return false;
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// The work folder is the user's alone: an existing one of the user's loses other users' access.
bool makePrivate(const std::string &folder)
{
    struct stat status
    {
    };
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    if (status.st_uid != geteuid())
        return false;
    return (status.st_mode & 077) == 0 || chmod(folder.c_str(), 0700) == 0;
}

} // namespace

LocationFacts LocationFacts::ofThisProcess()
{
    return LocationFacts{
        [](const char *name) -> std::optional<std::string> {
            const char *value = std::getenv(name);
            if (value == nullptr)
                return std::nullopt;
            return std::string(value);
        },
        [](const std::string &folder) { return access(folder.c_str(), W_OK) == 0; },
    };
}

ProgramLocations locateProgramFiles(std::string_view executablePath, const LocationFacts &facts)
{
    const std::string programFolder = std::string(files::folderOfPath(executablePath));
    const std::string besideProgram = programFolder + std::string(kSettingsFileName);
    const std::string folder = programFolder.empty() ? "./" : programFolder;
    const bool portable =
        exists(besideProgram) || (!isInstalledCopy(folder) && facts.canWrite(folder));
    if (portable)
        return ProgramLocations{true, besideProgram, programFolder, programFolder};

    const std::string configFolder =
        baseFolder(facts, "XDG_CONFIG_HOME", ".config/") + std::string(kProgramFolderName);
    std::string workFolder;
    if (const auto runtime = absoluteVariable(facts, "XDG_RUNTIME_DIR");
        runtime && facts.canWrite(*runtime)) {
        workFolder = *runtime + std::string(kProgramFolderName);
    } else {
        workFolder =
            baseFolder(facts, "XDG_CACHE_HOME", ".cache/") + std::string(kProgramFolderName);
    }
    return ProgramLocations{false, configFolder + std::string(kSettingsFileName), workFolder,
                            homeFolder(facts)};
}

ProgramLocations locateProgramFiles()
{
    return locateProgramFiles(currentExecutablePath(), LocationFacts::ofThisProcess());
}

bool prepareFolders(const ProgramLocations &locations)
{
    if (locations.portable)
        return true;
    const bool settingsReady =
        makeFolders(std::string(files::folderOfPath(locations.settingsPath)));
    const bool workReady = makeFolders(locations.workFolder) && makePrivate(locations.workFolder);
    return settingsReady && workReady;
}

} // namespace settings
