#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace testsupport {

/// A fresh folder under the system's temporary folder, removed with everything in it when the
/// object goes.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::filesystem::path &path() const { return m_path; }

    /// The full path of `name` inside the folder.
    std::string file(const std::string &name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

/// Writes `bytes` to `path` exactly as given.
void putFile(const std::string &path, const std::string &bytes);

/// The exact bytes of the file at `path`; throws when it cannot be read.
std::string fileBytes(const std::string &path);

/// The names of everything in `folder`, recursively, as paths relative to it.
std::set<std::string> folderListing(const std::filesystem::path &folder);

} // namespace testsupport
