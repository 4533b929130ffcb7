#include "outputfolders.h"

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace cli {

namespace {

// The folders this run made, or was about to make when another task or program made them
// first, as syncFolder takes them. A task that finds one of them there already may have been
// quicker than the maker's flush: it flushes the folder that holds it too.
std::mutex g_madeMutex;
std::set<std::string> g_made;
// Those of them whose mkdir by this run succeeded.
std::set<std::string> g_madeHere;

// `folder` as syncFolder takes it: "" for the current folder, else with a "/" at its end.
std::string asFolderName(const std::filesystem::path &folder)
{
    std::string name = folder.string();
    if (!name.empty() && !name.ends_with('/'))
        name += '/';
    return name;
}

bool isThere(const std::filesystem::path &folder)
{
    struct stat info
    {
    };
    return stat(folder.empty() ? "." : folder.c_str(), &info) == 0;
}

} // namespace

FoldersAbove makeFoldersAbove(const std::string &path)
{
    // The file's folder and every folder above it, nearest first.
    std::vector<std::filesystem::path> chain;
    for (std::filesystem::path folder = std::filesystem::path(path).parent_path();;
         folder = folder.parent_path()) {
        chain.push_back(folder);
        if (!folder.has_relative_path())
            break;
    }
    // A file's own folder that this run made is there, as is every folder above it: a batch
    // writes many files into each folder it makes, and none of them looks again. (Were it
    // removed meanwhile, the file's save fails for want of it.)
    bool ownMadeHere = false;
    {
        const std::lock_guard lock(g_madeMutex);
        ownMadeHere = g_madeHere.contains(asFolderName(chain.front()));
    }
    // The missing ones, from the topmost down. Each is noted before it is made, so that a task
    // that finds it made already also finds the note.
    std::size_t missing = 0;
    while (!ownMadeHere && missing < chain.size() && chain[missing].has_relative_path() &&
           !isThere(chain[missing]))
        ++missing;
    for (std::size_t i = missing; i-- > 0;) {
        {
            const std::lock_guard lock(g_madeMutex);
            g_made.insert(asFolderName(chain[i]));
        }
        if (mkdir(chain[i].c_str(), 0777) == 0) {
            const std::lock_guard lock(g_madeMutex);
            g_madeHere.insert(asFolderName(chain[i]));
        } else if (errno != EEXIST) {
            break;
        }
    }

    FoldersAbove above;
    const std::lock_guard lock(g_madeMutex);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        if (g_made.contains(asFolderName(chain[i])))
            above.newEntriesIn.push_back(asFolderName(chain[i + 1]));
    }
    above.ownMadeByThisRun = g_madeHere.contains(asFolderName(chain.front()));
    return above;
}

} // namespace cli
