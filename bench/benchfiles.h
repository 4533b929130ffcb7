#pragma once

#include <filesystem>
#include <string>

namespace bench {

/// A fresh folder under the system's temporary folder (TMPDIR), removed with everything in it
/// when the object goes.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &path() const { return m_path; }
    std::string file(const std::string &name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

/// Writes `bytes` to `path` with a plain write (no fsync); throws on failure.
void writePlain(const std::string &path, const std::string &bytes);

/// The whole file; throws when it cannot be read.
std::string readOrThrow(const std::string &path);

/// A settings file for quorvel-cli with every switch on except chkScroll (working-copy mode).
std::string everySwitchOnSettings();

} // namespace bench
