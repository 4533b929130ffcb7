#include "temporaryfiles.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace engine {

namespace {

// Fixed storage, so that a signal handler reads it without allocating or locking. A slot is
// free, being filled (skipped by the handler), or holds a path to delete.
enum SlotState : int { kFree, kFilling, kHeld };

struct Slot
{
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};

constexpr std::size_t kSlotCount = 256;
std::array<Slot, kSlotCount> g_slots;

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the states");

int registerPath(const std::string &path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        int expected = kFree;
        if (!g_slots[i].state.compare_exchange_strong(expected, kFilling))
            continue;
        std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
        g_slots[i].state.store(kHeld, std::memory_order_release);
        return static_cast<int>(i);
    }
    return -1; // more saves at once than slots: this one is not cleaned up on a signal
}

std::size_t nameLimit(const std::string &folder)
{
    const long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

// `name` cut to at most `room` bytes without splitting a UTF-8 sequence.
std::string_view cutName(std::string_view name, std::size_t room)
{
    if (name.size() <= room)
        return name;
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

char randomLetter()
{
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    return kLetters[std::uniform_int_distribution<std::size_t>(0, sizeof kLetters - 2)(generator)];
}

} // namespace

int createTemporaryFile(const std::string &folder, std::string_view name, std::string_view suffix,
                        std::string &path, int &registration)
{
    constexpr std::string_view kRandomPart = ".XXXXXX";
    const std::size_t fixed = 1 + kRandomPart.size() + suffix.size();
    const std::size_t limit = nameLimit(folder);
    if (limit <= fixed) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const std::string base = folder + "." + std::string(cutName(name, limit - fixed));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = base + ".";
        for (int i = 0; i < 6; ++i)
            candidate += randomLetter();
        candidate += suffix;
        // Registered before it exists, so no moment passes in which an interrupt leaves it.
        registration = registerPath(candidate);
        // Open for reading too: a backup is read back when a rewrite in place fails.
        const int fd =
            ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            path = std::move(candidate);
            return fd;
        }
        const int error = errno;
        forgetTemporaryFile(registration);
        registration = -1;
        if (error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

void forgetTemporaryFile(int registration)
{
    if (registration >= 0 && static_cast<std::size_t>(registration) < kSlotCount)
        g_slots[static_cast<std::size_t>(registration)].state.store(kFree,
                                                                    std::memory_order_release);
}

void removeTemporaryFiles() noexcept
{
    for (Slot &slot : g_slots) {
        if (slot.state.load(std::memory_order_acquire) == kHeld)
            ::unlink(slot.path);
    }
}

} // namespace engine
