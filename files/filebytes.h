#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace files {

/// The bytes of an input file held for one run. A large regular file is mapped into memory
/// instead of being copied: the run reads the system's own cached pages.
class FileBytes
{
public:
    FileBytes() = default;
    explicit FileBytes(std::string bytes) : m_owned(std::move(bytes)) {}
    ~FileBytes();
    FileBytes(FileBytes &&other) noexcept;
    FileBytes &operator=(FileBytes &&other) noexcept;

    std::string_view view() const
    {
        return m_mapped ? std::string_view(m_mapped, m_mappedSize) : std::string_view(m_owned);
    }

    bool isMapped() const { return m_mapped != nullptr; }

    /// Copies mapped bytes into memory of their own, so that the file itself may be rewritten
    /// in place while they are still read.
    void detach();

private:
    friend std::optional<FileBytes> readFileBytes(int fd, const struct stat &info,
                                                  const std::string &shownPath, int *fault);
    FileBytes(const char *mapped, std::size_t size, const std::string &path);
    void unmap() noexcept;

    std::string m_owned;
    const char *m_mapped = nullptr;
    std::size_t m_mappedSize = 0;
    int m_registration = -1;
};

/// The path of the mapped file whose bytes lie at `address`, or null: for the handler of the
/// SIGBUS raised by reading a mapped file that another process cut short. Async-signal-safe.
/// A large file is mapped only while a place to know it by is free, and read otherwise.
/// The text stays until another file is mapped in its place: a handler copies it at once.
const char *mappedFileAt(const void *address) noexcept;

/// For a signal handler (async-signal-safe): puts zero bytes in place of the mapped file's
/// bytes from the page of `address` to the mapping's end, so that reads there go on instead of
/// faulting again. False when no mapped file holds `address` or the pages cannot be replaced.
bool zeroFillMappedFrom(const void *address) noexcept;

/// Files of at least this many bytes are mapped rather than read.
inline constexpr std::size_t kMapFromBytes = 1 << 20;

/// The whole content of a regular file, as readWholeFile() gives it and with the same
/// refusals, mapped when the file holds at least kMapFromBytes.
std::optional<FileBytes> readFileBytes(const std::string &path, int *fault = nullptr);

/// readFileBytes() of `path`, a mapped file known to mappedFileAt() as `shownPath`: the path
/// the user knows a file by when it is read through its folder's descriptor.
std::optional<FileBytes> readFileBytes(const std::string &path, const std::string &shownPath,
                                       int *fault = nullptr);

/// readFileBytes() of the file open at `fd` for reading, from its start, which `info` (its
/// fstat) describes: for a file already open, whose descriptor stays the caller's.
std::optional<FileBytes> readFileBytes(int fd, const struct stat &info,
                                       const std::string &shownPath, int *fault = nullptr);

} // namespace files
