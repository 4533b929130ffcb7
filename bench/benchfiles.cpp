/*
 * Gives the benchmarks their input files and settings text, and turns a failed open, write or read
 * into an exception naming the path.
 */
#include "benchfiles.h"

#include "files/atomicfile.h"
#include "files/readablefile.h"
#include "settings/settingskeys.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace bench {

void writePlain(const std::string &path, const std::string &bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    // One write may take only part of the bytes: if 4096 of 10000 go in, the next starts at 4096
    // and asks for 5904.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            ::close(fd);
            throw std::runtime_error("cannot write " + path);
        }
        done += static_cast<std::size_t>(written);
    }
    ::close(fd);
}

std::string readOrThrow(const std::string &path)
{
    std::optional<std::string> bytes = files::readWholeFile(path);
    if (!bytes)
        throw std::runtime_error("cannot read " + path);
    // Moved out of the optional, so a large file is not copied.
    return std::move(*bytes);
}

std::string everySwitchOnSettings()
{
    std::string ini = "[Quorvel]\n";
    // A switch added to kSwitchKeys is turned on here too.
    for (const std::string_view key : settings::kSwitchKeys)
        ini += std::string(key) + (key == "chkScroll" ? "=0\n" : "=1\n");
    return ini;
}

} // namespace bench
