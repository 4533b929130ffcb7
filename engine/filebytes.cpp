/*
 * Holds a file's bytes either as a read-only mapping, for sizes from kMapFromBytes up, or as an
 * owned string. A non-null m_mapped marks a mapping this object must release once, so moves null
 * the source's pointer and detach() swaps the mapping for an owned copy.
 */
#include "filebytes.h"

#include "readablefile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace engine {

FileBytes::~FileBytes()
{
    unmap();
}

FileBytes::FileBytes(FileBytes &&other) noexcept
    : m_owned(std::move(other.m_owned)), m_mapped(std::exchange(other.m_mapped, nullptr)),
      m_mappedSize(std::exchange(other.m_mappedSize, 0))
{}

FileBytes &FileBytes::operator=(FileBytes &&other) noexcept
{
    if (this != &other) {
        // The old mapping would leak once its pointer is overwritten; the self-move test above
        // keeps this from unmapping the very bytes being moved.
        unmap();
        m_owned = std::move(other.m_owned);
        m_mapped = std::exchange(other.m_mapped, nullptr);
        m_mappedSize = std::exchange(other.m_mappedSize, 0);
    }
    return *this;
}

void FileBytes::detach()
{
    if (!m_mapped)
        return;
    // Copied before unmapping, which makes the source bytes unreachable.
    m_owned.assign(m_mapped, m_mappedSize);
    unmap();
}

void FileBytes::unmap() noexcept
{
    if (m_mapped)
        munmap(const_cast<char *>(m_mapped), m_mappedSize);
    m_mapped = nullptr;
    m_mappedSize = 0;
}

std::optional<FileBytes> readFileBytes(const std::string &path, int *fault)
{
    int ignored = 0;
    int &reason = fault != nullptr ? *fault : ignored;
    struct stat info
    {
    };
    const int fd = openRegularFile(path, info, reason);
    if (fd < 0)
        return std::nullopt;
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size >= kMapFromBytes) {
        void *mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        // A mapping outlives its descriptor, so that can be closed at once. When mmap fails, the
        // file is read instead.
        if (mapped != MAP_FAILED) {
            ::close(fd);
            return FileBytes(static_cast<const char *>(mapped), size);
        }
    }
    std::optional<std::string> read = readToEnd(fd, size, reason);
    ::close(fd);
    // Tested after the close, so a failed read leaves no descriptor open.
    if (!read)
        return std::nullopt;
    return FileBytes(std::move(*read));
}

} // namespace engine
