// quorvel-cli stopped by a signal part way through a save: nothing is lost or left behind.
#include "executablefixture.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace clitest {
namespace {

// A page large enough that writing its result takes a while.
std::string largePage()
{
    std::string page;
    for (int i = 0; i < 1'000'000; ++i)
        page += "<p>line  of   text</p>\n";
    return page;
}

// quorvel-cli started on `arguments`, its standard error into `errorPath`.
pid_t startProgram(const std::vector<std::string> &arguments, const std::string &errorPath)
{
    return testsupport::startProgram(cliExecutable(), arguments, errorPath);
}

// Interrupts the program part way through its save with `signal`: it is stopped once
// `started` holds, and the signal goes when `unfinished` still holds then, the first thing it
// meets when it goes on. Tries again from `restore` when the program got past that point
// first. Returns its exit status, or -1 when no try caught it part way.
int interruptPartWay(const std::function<pid_t()> &start, const std::function<bool()> &started,
                     const std::function<bool()> &unfinished, const std::function<void()> &restore,
                     int signal)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const pid_t child = start();
        if (child < 0)
            return -1;
        int status = 0;
        while (!started()) {
            if (waitpid(child, &status, WNOHANG) == child)
                break;
        }
        if (waitpid(child, &status, WNOHANG) == 0) {
            kill(child, SIGSTOP);
            waitpid(child, &status, WUNTRACED);
            const bool sent = WIFSTOPPED(status) && unfinished();
            if (sent)
                kill(child, signal);
            kill(child, SIGCONT);
            waitpid(child, &status, 0);
            if (sent)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        restore();
    }
    return -1;
}

TEST_F(ExecutableTest, anInterruptRemovesTheTemporaryFileAndExitsWith128PlusTheSignal)
{
    const std::string page = largePage();
    putFile(file("big.htm"), page);
    const std::string errorPath = m_streams.path() / "stderr";
    std::string temporary;
    const auto temporaryThere = [&] {
        for (const auto &entry : std::filesystem::directory_iterator(m_folder.path())) {
            if (entry.path().filename().string().starts_with(".big.htm.")) {
                temporary = entry.path();
                return true;
            }
        }
        return false;
    };
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const int status = interruptPartWay(
            [&] {
                return startProgram({"--settings", m_settings, file("big.htm")}, errorPath);
            },
            temporaryThere, [&] { return std::filesystem::exists(temporary); },
            [&] { putFile(file("big.htm"), page); }, signal);
        EXPECT_EQ(status, 128 + signal);
        EXPECT_EQ(folderListing(m_folder.path()),
                  (std::set<std::string>{"big.htm", "options.ini"}));
        EXPECT_TRUE(fileBytes(file("big.htm")) == page) << "the file is left as it was";
    }
}

// A file rewritten in place (one with another link, one in a read-only folder) gets its old
// content back before the program ends.
TEST_F(ExecutableTest, anInterruptedRewriteInPlacePutsTheOldContentBack)
{
    const std::string page = largePage();
    const std::string errorPath = m_streams.path() / "stderr";
    std::filesystem::create_directory(file("linked"));
    std::filesystem::create_directory(file("locked"));
    const std::string linked = file("linked/big.htm");
    const std::string locked = file("locked/big.htm");
    putFile(linked, page);
    putFile(locked, page);
    ASSERT_EQ(link(linked.c_str(), file("linked/other.htm").c_str()), 0);
    ASSERT_EQ(chmod(file("locked").c_str(), 0555), 0);
    for (const std::string &path : {linked, locked}) {
        SCOPED_TRACE(path);
        const struct stat before = [&] {
            struct stat info
            {
            };
            stat(path.c_str(), &info);
            return info;
        }();
        struct stat now
        {
        };
        // Part way: the file's first bytes are new, its old length not cut yet.
        const auto changed = [&] {
            return stat(path.c_str(), &now) == 0 && (now.st_mtim.tv_sec != before.st_mtim.tv_sec ||
                                                     now.st_mtim.tv_nsec != before.st_mtim.tv_nsec);
        };
        const auto unfinished = [&] {
            return stat(path.c_str(), &now) == 0 && now.st_size == before.st_size;
        };
        const int status = interruptPartWay(
            [&] {
                return startProgram({"--settings", m_settings, path}, errorPath);
            },
            changed, unfinished,
            [&] {
                chmod(file("locked").c_str(), 0755);
                putFile(path, page);
                chmod(file("locked").c_str(), 0555);
            },
            SIGTERM);
        EXPECT_EQ(status, 128 + SIGTERM);
        EXPECT_TRUE(fileBytes(path) == page) << "the old text is back";
    }
    EXPECT_TRUE(fileBytes(file("linked/other.htm")) == page);
    chmod(file("locked").c_str(), 0755);
    EXPECT_EQ(folderListing(m_folder.path()),
              (std::set<std::string>{"linked", "linked/big.htm", "linked/other.htm", "locked",
                                     "locked/big.htm", "options.ini"}))
        << "no backup is left";
}

} // namespace
} // namespace clitest
