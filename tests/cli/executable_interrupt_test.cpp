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
// first, up to `attempts` times. Returns its exit status, or -1 when no try caught it part way.
int interruptPartWay(const std::function<pid_t()> &start, const std::function<bool()> &started,
                     const std::function<bool()> &unfinished, const std::function<void()> &restore,
                     int signal, int attempts = 5)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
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

// Whether `process` holds a file without a name (O_TMPFILE) in `folder`: the kernel shows its
// path as the folder's followed by "/#INODE (deleted)".
bool holdsUnnamedFileIn(pid_t process, const std::filesystem::path &folder)
{
    std::error_code error;
    const std::string prefix = folder.string() + "/#";
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(process) + "/fd", error),
         end;
         !error && it != end; it.increment(error)) {
        std::error_code unread;
        const std::filesystem::path target = std::filesystem::read_symlink(it->path(), unread);
        if (!unread && target.string().starts_with(prefix))
            return true;
    }
    return false;
}

// Whether `process` has the file at `path` open.
bool holdsFile(pid_t process, const std::string &path)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(process) + "/fd", error),
         end;
         !error && it != end; it.increment(error)) {
        std::error_code unread;
        if (std::filesystem::read_symlink(it->path(), unread) == path && !unread)
            return true;
    }
    return false;
}

TEST_F(ExecutableTest, anInterruptRemovesTheTemporaryFileAndExitsWith128PlusTheSignal)
{
    const std::string page = largePage();
    putFile(file("big.htm"), page);
    const std::string errorPath = m_streams.path() / "stderr";
    pid_t child = -1;
    // The new file is being written, without a name yet.
    const auto writing = [&] { return holdsUnnamedFileIn(child, m_folder.path()); };
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const int status = interruptPartWay(
            [&] {
                child = startProgram({"--settings", m_settings, file("big.htm")}, errorPath);
                return child;
            },
            writing, writing, [&] { putFile(file("big.htm"), page); }, signal);
        EXPECT_EQ(status, 128 + signal);
        EXPECT_EQ(folderListing(m_folder.path()),
                  (std::set<std::string>{"big.htm", "options.ini"}));
        EXPECT_TRUE(fileBytes(file("big.htm")) == page) << "the file is left as it was";
    }
}

// A file rewritten in place (one with another link, one in a read-only folder) gets its old
// content back before the program ends. The new content goes over the old at once, a short
// moment to catch: it is tried often, and caught only while the file does not yet hold the
// whole new content.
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
    // The page as the save leaves it: once the file holds all of it, the commit may have
    // passed its last look for an interrupt, and an interrupt then ends the program after it.
    const std::string copy = file("copy.htm");
    putFile(copy, page);
    ASSERT_EQ(run({copy}).exitStatus, 0);
    const std::string optimized = fileBytes(copy);
    std::filesystem::remove(copy);
    ASSERT_NE(optimized, page);
    for (const std::string &path : {linked, locked}) {
        SCOPED_TRACE(path);
        // The file as each try starts, put back after the one before.
        struct stat before
        {
        };
        struct stat now
        {
        };
        pid_t child = -1;
        stat(path.c_str(), &before);
        // Part way: with another link, from the moment its backup has its lasting name; in a
        // read-only folder, where no backup can be made, once its first bytes are new. Either
        // way until the program lets go of the file, after the commit.
        const std::string backup = (std::filesystem::path(path).parent_path() /
                                    (".big.htm.quorvel-" + std::to_string(before.st_ino) + ".bak"))
                                       .string();
        const auto started = [&] {
            if (path == linked)
                return std::filesystem::exists(backup);
            return stat(path.c_str(), &now) == 0 && (now.st_mtim.tv_sec != before.st_mtim.tv_sec ||
                                                     now.st_mtim.tv_nsec != before.st_mtim.tv_nsec);
        };
        const auto unfinished = [&] {
            return holdsFile(child, path) && fileBytes(path) != optimized;
        };
        const int status = interruptPartWay(
            [&] {
                stat(path.c_str(), &before);
                child = startProgram({"--settings", m_settings, path}, errorPath);
                return child;
            },
            started, unfinished,
            [&] {
                chmod(file("locked").c_str(), 0755);
                putFile(path, page);
                chmod(file("locked").c_str(), 0555);
            },
            SIGTERM, 20);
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
