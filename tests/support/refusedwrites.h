#pragma once

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

/// While it lives, no file that this process writes can hold more than `allowedBytes`: the
/// process's file size limit (RLIMIT_FSIZE) is lowered, so a write past it fails with EFBIG as
/// on a full disk, which root meets too, and SIGXFSZ is ignored meanwhile. Reads still see the
/// files. With the default 0 every write is refused. Output to a regular file is lost
/// meanwhile, so nothing should be printed inside the scope.
class RefusedFileWrites
{
public:
    explicit RefusedFileWrites(rlim_t allowedBytes = 0)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = allowedBytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~RefusedFileWrites()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    RefusedFileWrites(const RefusedFileWrites &) = delete;
    RefusedFileWrites &operator=(const RefusedFileWrites &) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

} // namespace testsupport
