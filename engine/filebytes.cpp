#include "filebytes.h"

#include "atomicfile.h"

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
    // Only a large regular file is mapped; everything else, and every refusal, is left to
    // readWholeFile(). O_NONBLOCK keeps a FIFO from blocking this open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        struct stat info
        {
        };
        void *mapped = MAP_FAILED;
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<std::size_t>(info.st_size) >= kMapFromBytes) {
            mapped = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ,
                          MAP_PRIVATE | MAP_POPULATE, fd, 0);
        }
        ::close(fd);
        if (mapped != MAP_FAILED) {
            if (fault)
                *fault = 0;
            return FileBytes(static_cast<const char *>(mapped),
                             static_cast<std::size_t>(info.st_size));
        }
    }
    std::optional<std::string> read = readWholeFile(path, fault);
    if (!read)
        return std::nullopt;
    return FileBytes(std::move(*read));
}

} // namespace engine
