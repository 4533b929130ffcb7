#include "filebytes.h"

#include "filefault.h"
#include "readablefile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace files {

namespace {

// The mapped files, for a signal handler: a slot is taken, filled, then published by its
// start; it is withdrawn by its start before the bytes are unmapped. The slot holds its own
// copy of the path, which outlives the FileBytes: a handler may report it after the bytes are
// gone.
struct MappedSlot
{
    std::atomic<bool> taken{false};
    std::atomic<const char *> begin{nullptr};
    std::size_t size = 0;
    char path[PATH_MAX] = {};
};

constexpr int kMappedSlots = 64;
MappedSlot g_mapped[kMappedSlots];
static_assert(std::atomic<const char *>::is_always_lock_free, "read in a signal handler");

// Read before main(): sysconf is not for signal handlers.
const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));

int registerMapped(const char *begin, std::size_t size, const char *path)
{
    for (int index = 0; index < kMappedSlots; ++index) {
        MappedSlot &slot = g_mapped[index];
        bool expected = false;
        if (slot.taken.compare_exchange_strong(expected, true)) {
            slot.size = size;
            const std::size_t length = std::min(std::strlen(path), sizeof slot.path - 1);
            std::memcpy(slot.path, path, length);
            slot.path[length] = '\0';
            slot.begin.store(begin);
            return index;
        }
    }
    return -1;
}

void unregisterMapped(int index)
{
    if (index < 0)
        return;
    g_mapped[index].begin.store(nullptr);
    g_mapped[index].taken.store(false);
}

} // namespace

const char *mappedFileAt(const void *address) noexcept
{
    const auto *at = static_cast<const char *>(address);
    for (const MappedSlot &slot : g_mapped) {
        const char *begin = slot.begin.load();
        if (begin != nullptr && at >= begin && at < begin + slot.size)
            return slot.path;
    }
    return nullptr;
}

bool zeroFillMappedFrom(const void *address) noexcept
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    for (const MappedSlot &slot : g_mapped) {
        const auto begin = reinterpret_cast<std::uintptr_t>(slot.begin.load());
        if (begin == 0 || at < begin || at >= begin + slot.size)
            continue;
        const std::uintptr_t page = at & ~(pageSize - 1);
        void *zeros = mmap(reinterpret_cast<void *>(page), begin + slot.size - page, PROT_READ,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        return zeros != MAP_FAILED;
    }
    return false;
}

FileBytes::FileBytes(const char *mapped, std::size_t size, const std::string &path)
    : m_mapped(mapped), m_mappedSize(size),
      m_registration(registerMapped(mapped, size, path.c_str()))
{}

FileBytes::~FileBytes()
{
    unmap();
}

FileBytes::FileBytes(FileBytes &&other) noexcept
    : m_owned(std::move(other.m_owned)), m_mapped(std::exchange(other.m_mapped, nullptr)),
      m_mappedSize(std::exchange(other.m_mappedSize, 0)),
      m_registration(std::exchange(other.m_registration, -1))
{}

FileBytes &FileBytes::operator=(FileBytes &&other) noexcept
{
    if (this != &other) {
        unmap();
        m_owned = std::move(other.m_owned);
        m_mapped = std::exchange(other.m_mapped, nullptr);
        m_mappedSize = std::exchange(other.m_mappedSize, 0);
        m_registration = std::exchange(other.m_registration, -1);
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
    unregisterMapped(std::exchange(m_registration, -1));
    if (m_mapped)
        munmap(const_cast<char *>(m_mapped), m_mappedSize);
    m_mapped = nullptr;
    m_mappedSize = 0;
}

std::optional<FileBytes> readFileBytes(const std::string &path, int *fault)
{
    return readFileBytes(path, path, fault);
}

std::optional<FileBytes> readFileBytes(const std::string &path, const std::string &shownPath,
                                       int *fault)
{
    int ignored = 0;
    int &reason = fault != nullptr ? *fault : ignored;
    struct stat info
    {
    };
    const int fd = openRegularFile(path, info, reason);
    if (fd < 0)
        return std::nullopt;
    std::optional<FileBytes> bytes = readFileBytes(fd, info, shownPath, &reason);
    ::close(fd);
    return bytes;
}

std::optional<FileBytes> readFileBytes(int fd, const struct stat &info,
                                       const std::string &shownPath, int *fault)
{
    int ignored = 0;
    int &reason = fault != nullptr ? *fault : ignored;
    reason = 0;
    if (refuseNonRegular(info, reason))
        return std::nullopt;
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size >= kMapFromBytes) {
        // Not read in ahead: the pages come in as the threads that check and count the text
        // a piece at a time first touch them, rather than all on this one.
        void *mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            FileBytes bytes(static_cast<const char *>(mapped), size, shownPath);
            // A mapping the signal handler cannot find would turn a cut-short file into a
            // crash: with every slot taken, the file is read instead.
            if (bytes.m_registration >= 0)
                return bytes;
        }
    }
    std::optional<std::string> read = readToEnd(fd, size, reason);
    if (!read)
        return std::nullopt;
    return FileBytes(std::move(*read));
}

} // namespace files
