/*
 * Checks where the program keeps its settings, work files and documents, and how the folders for
 * them are made. The rule gets the environment and the question of what is writable as two
 * functions, so most tests answer these from tables, while files beside the program are really
 * created in a scratch folder. Further tests use the facts of the running process, with real
 * variables and real folders. The last ones prepare folders on disk and compare their permission
 * bits.
 */
#include "settings/programlocations.h"

#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <sys/stat.h>

namespace settings {

// Readable failures: the locations as text instead of their bytes.
void PrintTo(const ProgramLocations &locations, std::ostream *out)
{
    *out << (locations.portable ? "portable" : "XDG") << " settings " << locations.settingsPath
         << ", work " << locations.workFolder << ", documents " << locations.documentsFolder;
}

namespace {

using testsupport::putFile;
using testsupport::ScratchFolder;

// Facts answered by the test: the variables given and the folders named writable.
LocationFacts factsOf(std::map<std::string, std::string> variables, std::set<std::string> writable)
{
    // Both functions hold their own copies, as the parameters are gone once this returns. Folders
    // are matched as exact strings: "/run/user/7/" is writable only if the rule asks with the
    // final slash, though the variable itself has none.
    return LocationFacts{
        [variables](const char *name) -> std::optional<std::string> {
            const auto found = variables.find(name);
            if (found == variables.end())
                return std::nullopt;
            return found->second;
        },
        [writable](const std::string &folder) { return writable.contains(folder); },
    };
}

// The mask drops the file type and keeps the permission, setuid, setgid and sticky bits, so a
// folder's 040700 comes back as 0700.
mode_t modeOf(const std::string &path)
{
    // The braces zero the structure, so after a failed stat the mode is 0 and not a leftover
    // value. The word "struct" is needed because stat is also the name of a function.
    struct stat status
    {
    };
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Each test gets a fresh folder with an empty "bin" in it. The executable is only a path and is
// never created, and whether "bin" counts as writable is up to the facts a test passes, not to its
// real permissions.
class LocationRule : public ::testing::Test
{
protected:
    std::string programFolder() const { return scratch.path().string() + "/bin/"; }
    std::string executable() const { return programFolder() + "quorvel"; }

    void SetUp() override { std::filesystem::create_directory(scratch.path() / "bin"); }

    ScratchFolder scratch;
};

// The order matters: once the settings file exists it would make the copy portable by itself, so
// the writable folder is tried first.
TEST_F(LocationRule, portableWhenTheProgramFolderHoldsTheSettingsOrCanBeWritten)
{
    const std::map<std::string, std::string> desktop{{"HOME", "/home/u"},
                                                     {"XDG_RUNTIME_DIR", "/run/user/7"}};
    const ProgramLocations portable{true, programFolder() + "quorvel.ini", programFolder(),
                                    programFolder()};

    // A folder the user can write, without settings yet (a build folder, an unpacked copy).
    EXPECT_EQ(locateProgramFiles(executable(), factsOf(desktop, {programFolder()})), portable);

    // A read-only folder that already holds the settings file (a copy on read-only media).
    putFile(programFolder() + "quorvel.ini", "[Quorvel]\r\n");
    // The program folder is not among the writable ones here, which leaves the settings file as
    // the only reason for a portable result.
    EXPECT_EQ(locateProgramFiles(executable(), factsOf(desktop, {"/run/user/7/"})), portable);
}

// Settings beside the program decide first, then the marks of an installed copy, and only then
// whether the folder is writable. All cases have a writable program folder, so that alone must not
// make an installed copy portable.
TEST(LocationRuleOfAnInstalledCopy, aWritableFolderBesideTheInstalledLayoutUsesTheXdgFolders)
{
    struct Case
    {
        const char *name;
        // The path is relative to the folder that holds "bin".
        const char *installedFile; // written under the prefix; nullptr for none
        bool settingsBeside;
        bool expectPortable;
    };
    const Case cases[] = {
        {"the desktop entry of a full install", "share/applications/org.quorvel.Quorvel.desktop",
         false, false},
        {"the man page of an install of the command line alone", "share/man/man1/quorvel-cli.1",
         false, false},
        {"the same man page compressed by a package", "share/man/man1/quorvel-cli.1.gz", false,
         false},
        {"a deliberate portable install keeps its settings beside the program",
         "share/applications/org.quorvel.Quorvel.desktop", true, true},
        {"a build or copied folder without the installed layout", nullptr, false, true},
        {"another program's desktop entry does not make this one installed",
         "share/applications/org.other.Editor.desktop", false, true},
    };
    const std::map<std::string, std::string> desktop{{"HOME", "/home/u"},
                                                     {"XDG_RUNTIME_DIR", "/run/user/7"}};
    const ProgramLocations xdg{false, "/home/u/.config/quorvel/quorvel.ini", "/run/user/7/quorvel/",
                               "/home/u/"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that an installed file or settings from one case cannot
        // decide the next.
        ScratchFolder prefix;
        const std::string bin = prefix.path().string() + "/bin/";
        std::filesystem::create_directory(bin);
        if (c.installedFile != nullptr) {
            const std::filesystem::path marker = prefix.path() / c.installedFile;
            std::filesystem::create_directories(marker.parent_path());
            putFile(marker.string(), "x");
        }
        if (c.settingsBeside)
            putFile(bin + "quorvel.ini", "[Quorvel]\r\n");
        const ProgramLocations portable{true, bin + "quorvel.ini", bin, bin};

        // The folder is writable, as /usr/bin is for root.
        EXPECT_EQ(locateProgramFiles(bin + "quorvel", factsOf(desktop, {bin, "/run/user/7/"})),
                  c.expectPortable ? portable : xdg);
    }
}

// No case lists the program folder as writable and no settings lie in it, so the result rests on
// the variables alone. Work files go to the runtime folder if it is writable, otherwise to the
// cache folder, which is taken without being listed as writable.
TEST_F(LocationRule, aReadOnlyProgramFolderWithoutSettingsUsesTheXdgFolders)
{
    struct Case
    {
        const char *name;
        std::map<std::string, std::string> variables;
        std::set<std::string> writable;
        ProgramLocations expected;
    };
    // In the last case "run" is listed as writable with and without a slash, so that it can be
    // passed over only for being relative. Without those entries the case would also pass for a
    // rule that accepts relative paths.
    const Case cases[] = {
        {"nominal: every variable set",
         {{"HOME", "/home/u"},
          {"XDG_CONFIG_HOME", "/cfg"},
          {"XDG_RUNTIME_DIR", "/run/user/7"},
          {"XDG_CACHE_HOME", "/var/cache/u"}},
         {"/run/user/7/"},
         {false, "/cfg/quorvel/quorvel.ini", "/run/user/7/quorvel/", "/home/u/"}},
        {"nominal: only HOME, so the defaults under it and the cache for the work files",
         {{"HOME", "/home/u"}},
         {},
         {false, "/home/u/.config/quorvel/quorvel.ini", "/home/u/.cache/quorvel/", "/home/u/"}},
        {"a trailing slash in a variable makes no double slash",
         {{"HOME", "/home/u/"}, {"XDG_CONFIG_HOME", "/cfg/"}, {"XDG_CACHE_HOME", "/c/"}},
         {},
         {false, "/cfg/quorvel/quorvel.ini", "/c/quorvel/", "/home/u/"}},
        {"a runtime folder the user cannot write is passed over for the cache",
         {{"HOME", "/home/u"}, {"XDG_RUNTIME_DIR", "/run/user/7"}, {"XDG_CACHE_HOME", "/c"}},
         {},
         {false, "/home/u/.config/quorvel/quorvel.ini", "/c/quorvel/", "/home/u/"}},
        {"empty and relative values count as unset",
         {{"HOME", "/home/u"},
          {"XDG_CONFIG_HOME", ""},
          {"XDG_RUNTIME_DIR", "run"},
          {"XDG_CACHE_HOME", "cache"}},
         {"run/", "run"},
         {false, "/home/u/.config/quorvel/quorvel.ini", "/home/u/.cache/quorvel/", "/home/u/"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(locateProgramFiles(executable(), factsOf(c.variables, c.writable)), c.expected);
    }
}

// The home of whoever runs the test is not known here, so only its form is checked, an absolute
// path with a final slash, and the other two paths are checked against it.
TEST_F(LocationRule, withoutHomeTheUsersEntryInThePasswordDatabaseIsTheHome)
{
    const ProgramLocations found = locateProgramFiles(executable(), factsOf({}, {}));
    EXPECT_FALSE(found.portable);
    ASSERT_TRUE(found.documentsFolder.starts_with('/')) << found.documentsFolder;
    EXPECT_TRUE(found.documentsFolder.ends_with('/')) << found.documentsFolder;
    EXPECT_EQ(found.settingsPath, found.documentsFolder + ".config/quorvel/quorvel.ini");
    EXPECT_EQ(found.workFolder, found.documentsFolder + ".cache/quorvel/");
}

TEST(LocationFactsOfThisProcess, readTheEnvironmentAndTheFileSystem)
{
    ScratchFolder scratch;
    // Taken before the variable is set: the lookups below must read the environment when they are
    // called, not a copy made here.
    const LocationFacts facts = LocationFacts::ofThisProcess();

    ASSERT_EQ(setenv("QUORVEL_LOCATION_TEST", "/some/where", 1), 0);
    EXPECT_EQ(facts.variable("QUORVEL_LOCATION_TEST"), std::optional<std::string>("/some/where"));
    ASSERT_EQ(unsetenv("QUORVEL_LOCATION_TEST"), 0);
    EXPECT_EQ(facts.variable("QUORVEL_LOCATION_TEST"), std::nullopt);

    EXPECT_TRUE(facts.canWrite(scratch.path().string()));
    // Refused for root as well: no folder can exist under a regular file.
    putFile(scratch.file("plain"), "x");
    EXPECT_FALSE(facts.canWrite(scratch.file("plain") + "/bin/"));
    // A missing folder is refused even though the folder above it could be written.
    EXPECT_FALSE(facts.canWrite(scratch.file("missing") + "/"));
}

// Such a folder can neither hold settings nor be written, even by root, so the result does not
// depend on who runs the test.
TEST(LocationRuleOfThisProcess, anExecutableUnderARegularFileIsNeverPortable)
{
    ScratchFolder scratch;
    putFile(scratch.file("plain"), "x");
    const char *home = std::getenv("HOME");
    // Copied into a string, since setenv may invalidate the pointer that getenv returned.
    const std::optional<std::string> savedHome =
        home ? std::optional<std::string>(home) : std::nullopt;
    ASSERT_EQ(setenv("HOME", scratch.path().c_str(), 1), 0);
    const ProgramLocations found =
        locateProgramFiles(scratch.file("plain") + "/bin/quorvel", LocationFacts::ofThisProcess());
    // Restored before the checks, so that later tests in this process see the former value. A
    // variable that was unset is removed again, as an empty one would not be the same.
    if (savedHome)
        setenv("HOME", savedHome->c_str(), 1);
    else
        unsetenv("HOME");
    // The settings and work paths are not checked, because XDG variables set where the test runs
    // may move them.
    EXPECT_FALSE(found.portable);
    EXPECT_EQ(found.documentsFolder, scratch.path().string() + "/");
}

// The two chains start differently: nothing of "home" exists, so every level must be created as
// 0700, while the work folder exists as 0755 and must be narrowed. The modes are set with chmod
// because those of new folders depend on the umask.
TEST(PrepareFolders, makesMissingFoldersPrivateAndTheWorkFolderTheUsersAlone)
{
    ScratchFolder scratch;
    const std::string root = scratch.path().string();
    std::filesystem::create_directory(root + "/run");
    ASSERT_EQ(chmod((root + "/run").c_str(), 0755), 0);
    std::filesystem::create_directory(root + "/run/quorvel");
    ASSERT_EQ(chmod((root + "/run/quorvel").c_str(), 0755), 0);
    const ProgramLocations locations{false, root + "/home/.config/quorvel/quorvel.ini",
                                     root + "/run/quorvel/", root + "/home/"};

    EXPECT_TRUE(prepareFolders(locations));
    EXPECT_EQ(modeOf(root + "/home"), 0700u);
    EXPECT_EQ(modeOf(root + "/home/.config"), 0700u);
    EXPECT_EQ(modeOf(root + "/home/.config/quorvel"), 0700u);
    EXPECT_FALSE(std::filesystem::exists(locations.settingsPath)) << "the first write makes it";
    EXPECT_EQ(modeOf(root + "/run"), 0755u) << "a folder above the work folder is left alone";
    EXPECT_EQ(modeOf(root + "/run/quorvel"), 0700u);
    EXPECT_TRUE(prepareFolders(locations)) << "a second start finds everything in place";
}

TEST(PrepareFolders, reportsAFolderThatCannotBeMadeAndLeavesThePortableFolderAlone)
{
    ScratchFolder scratch;
    const std::string root = scratch.path().string();
    // A regular file in the path makes the folder below it impossible for any user, where removed
    // permissions would not stop root.
    putFile(root + "/plain", "x");
    EXPECT_FALSE(prepareFolders(
        {false, root + "/plain/cfg/quorvel.ini", root + "/cache/quorvel/", root + "/"}));
    EXPECT_EQ(modeOf(root + "/cache/quorvel"), 0700u) << "the other folder is still made";
    // The same failure on the other side: now the settings folder can be made and the work folder
    // cannot.
    EXPECT_FALSE(
        prepareFolders({false, root + "/cfg/quorvel.ini", root + "/plain/work/", root + "/"}));

    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    // Here the work folder is the program folder itself. Narrowing it to 0700, as for a work
    // folder of one's own, would shut other users out of the program, so its 0755 must stay.
    EXPECT_TRUE(prepareFolders({true, root + "/quorvel.ini", root + "/", root + "/"}));
    EXPECT_EQ(modeOf(root), 0755u);
}

} // namespace
} // namespace settings
