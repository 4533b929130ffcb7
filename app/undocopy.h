#pragma once

#include <exception>
#include <future>
#include <string>

namespace app {

/// The text from before a run, written to the undo snapshot on a thread of its own while the
/// run works its lines out. Destroying the copy waits for the write to end.
class UndoCopy
{
public:
    /// Starts writing `bytes` to the file at `path`, replacing it atomically.
    UndoCopy(std::string bytes, std::string path);
    ~UndoCopy();

    UndoCopy(const UndoCopy &) = delete;
    UndoCopy &operator=(const UndoCopy &) = delete;

    /// Waits for the write to end; throws its FileError when it failed, at this call and at
    /// every later one.
    void finish();

private:
    std::future<void> m_write;
    bool m_finished = false;
    std::exception_ptr m_failure;
};

} // namespace app
