/*
 * Keeps the recent-files list in numbered settings keys. Callers read the list, change it with the
 * two pure list functions and store it again; only storeRecentFiles writes.
 */
#include "recentfiles.h"

#include "settingsstore.h"

#include <algorithm>

namespace settings {

std::string recentFileKey(std::size_t n)
{
    return "RecentFile" + std::to_string(n);
}

std::vector<std::string> readRecentFiles(const SettingsSource &source)
{
    std::vector<std::string> files;
    // Gaps close up while reading: the values a, empty, a, b give the list a, b.
    for (std::size_t n = 1; n <= kRecentFileCount; ++n) {
        std::string path = source.readText(recentFileKey(n), "");
        if (!path.empty() && std::find(files.begin(), files.end(), path) == files.end())
            files.push_back(std::move(path));
    }
    return files;
}

std::vector<std::string> withRecentFile(std::vector<std::string> files, const std::string &path)
{
    if (path.empty() || path.find_first_of("\r\n") != std::string::npos)
        return files;
    // Removing before inserting means that reopening a listed file in a full list loses no other
    // entry, while a new file makes eleven and the cut drops the oldest.
    files = withoutRecentFile(std::move(files), path);
    files.insert(files.begin(), path);
    if (files.size() > kRecentFileCount)
        files.resize(kRecentFileCount);
    return files;
}

std::vector<std::string> withoutRecentFile(std::vector<std::string> files, const std::string &path)
{
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
    return files;
}

void storeRecentFiles(SettingsStore &store, const std::vector<std::string> &files)
{
    // The loop covers all the keys, not just the files given, so a shorter list leaves no old
    // paths behind.
    for (std::size_t n = 1; n <= kRecentFileCount; ++n) {
        const std::string key = recentFileKey(n);
        const std::string value = n <= files.size() ? files[n - 1] : std::string();
        // A key never written stays absent while it would only be emptied.
        const std::string stored = store.readText(key, "");
        if (stored != value)
            store.writeText(key, value);
    }
}

} // namespace settings
