#pragma once

#include <csignal>
#include <sys/resource.h>

namespace testing_ui {

/// While it lives, no file that this process writes can hold more than `allowedBytes` (a full
/// disk, which root meets too): a settings write whose new content is longer is refused, while
/// reads still see the file. With the default 0 every write is refused. Output to a regular
/// file is lost meanwhile, so nothing should be printed inside the scope.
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

} // namespace testing_ui
