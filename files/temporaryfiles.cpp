#include "temporaryfiles.h"

#include "placeat.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <semaphore>
#include <unistd.h>
#include <vector>

namespace files {

namespace {

// Fixed storage, so that a signal handler reads it without allocating or locking. A slot is
// free, being filled (skipped by the handler), or holds a path to delete.
enum SlotState : int { kFree, kFilling, kHeld };

// Enough for the waves of a large batch. The states lie apart from the paths, which start as
// zero pages: the memory of a path is only taken once its slot is first used.
constexpr std::size_t kSlotCount = 4096;
std::array<std::atomic<int>, kSlotCount> g_states{};
char g_paths[kSlotCount][PATH_MAX];
// Where the search for a free slot starts, after the one taken last.
std::atomic<std::size_t> g_nextSlot{0};
// Set once the files are being deleted for the program's end; from then on none is made.
std::atomic<bool> g_ending{false};
// Threads between deciding to make a file and its open() returning, and whether this thread
// is one: the files are deleted once every other has passed, so that no open() still under
// way makes a file after its slot was looked at.
std::atomic<int> g_creating{0};
thread_local bool t_creating = false;

// Marks the calling thread as making a file while it lives; ending() tells whether the files
// are being deleted, and nothing may be made.
class Creating
{
public:
    Creating()
    {
        t_creating = true;
        g_creating.fetch_add(1);
    }
    ~Creating()
    {
        g_creating.fetch_sub(1);
        t_creating = false;
    }
    Creating(const Creating &) = delete;
    Creating &operator=(const Creating &) = delete;

    bool ending() const { return g_ending.load(); }
};

// Waits, a second at most, for the other threads making files to get past their open().
void waitForCreations() noexcept
{
    const int own = t_creating ? 1 : 0;
    for (int i = 0; i < 1000 && g_creating.load() > own; ++i) {
        const timespec pause{0, 1'000'000};
        nanosleep(&pause, nullptr);
    }
}

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the states");

int registerPath(const std::string &path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    const std::size_t start = g_nextSlot.load(std::memory_order_relaxed);
    for (std::size_t n = 0; n < kSlotCount; ++n) {
        const std::size_t i = (start + n) % kSlotCount;
        int expected = kFree;
        if (!g_states[i].compare_exchange_strong(expected, kFilling))
            continue;
        g_nextSlot.store(i + 1, std::memory_order_relaxed);
        std::memcpy(g_paths[i], path.c_str(), path.size() + 1);
        g_states[i].store(kHeld, std::memory_order_release);
        return static_cast<int>(i);
    }
    return -1; // more saves at once than slots: this one is not cleaned up on a signal
}

// Asked of the file system once for each folder in a row: a batch writes many files into one.
std::size_t nameLimit(const std::string &folder)
{
    thread_local std::string lastFolder;
    thread_local std::size_t lastLimit = 0;
    if (lastLimit != 0 && folder == lastFolder)
        return lastLimit;
    const long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    lastFolder = folder;
    lastLimit = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
    return lastLimit;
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

namespace {

// Creating files takes the file system's locks on its inode tables: beyond a few threads at
// once they only wait on each other, each longer, and the batch spends more time in the kernel
// for the same wall time (save_bench measures it). The write after it runs on every thread.
// Linking needs no turn: a batch links its files one group at a time. A batch's workers make
// their files several at a time (UnnamedFileStock), so that two turns keep them supplied.
constexpr std::ptrdiff_t kCreatingAtOnce = 2;
std::counting_semaphore<kCreatingAtOnce> g_creatingTurns(kCreatingAtOnce);

class CreatingTurn
{
public:
    CreatingTurn() { g_creatingTurns.acquire(); }
    ~CreatingTurn() { g_creatingTurns.release(); }
    CreatingTurn(const CreatingTurn &) = delete;
    CreatingTurn &operator=(const CreatingTurn &) = delete;
};

} // namespace

namespace {

int openUnnamed(const std::string &folder, mode_t mode)
{
    return openPlace(folder.empty() ? std::string(".") : folder, O_TMPFILE | O_RDWR | O_CLOEXEC,
                     mode);
}

// The unnamed files made ahead for one folder and mode, and how many the thread has taken from
// it since it was last for another folder.
struct Stock
{
    std::string folder;
    mode_t mode = 0;
    std::size_t taken = 0;
    std::size_t most = 0;
    std::vector<int> files;

    void empty() noexcept
    {
        for (const int fd : files)
            ::close(fd);
        files.clear();
    }
};

thread_local Stock *t_stock = nullptr;

// A file for `folder` with `mode` from the thread's stock, which is refilled when it runs out;
// -1 with errno set when none can be made.
int fromStock(Stock &stock, const std::string &folder, mode_t mode)
{
    if (stock.folder != folder) {
        stock.empty();
        stock.folder = folder;
        stock.mode = mode;
        stock.taken = 0;
    }
    // Another mode in the same folder: made on its own, the stock kept for the rest.
    const bool stocked = stock.mode == mode;
    if (stocked && !stock.files.empty()) {
        const int fd = stock.files.back();
        stock.files.pop_back();
        ++stock.taken;
        return fd;
    }
    const CreatingTurn turn;
    const int fd = openUnnamed(folder, mode);
    if (fd < 0 || !stocked)
        return fd;
    // A quarter of those taken so far are made ahead: at most a fifth of what a folder's run of
    // files made is left unused at its end.
    const std::size_t ahead = std::min(stock.taken / 4, stock.most);
    ++stock.taken;
    while (stock.files.size() < ahead) {
        const int spare = openUnnamed(folder, mode);
        if (spare < 0)
            break; // the one asked for is made: the rest can wait for the next turn
        stock.files.push_back(spare);
    }
    return fd;
}

} // namespace

UnnamedFileStock::UnnamedFileStock(std::size_t most) : m_installed(t_stock == nullptr && most > 0)
{
    if (!m_installed)
        return;
    t_stock = new Stock;
    t_stock->most = std::min(most, kMostKept);
}

UnnamedFileStock::~UnnamedFileStock()
{
    if (!m_installed)
        return;
    t_stock->empty();
    delete t_stock;
    t_stock = nullptr;
}

int createUnnamedFile(const std::string &folder, mode_t mode)
{
    // Linked through /proc: without it the file could not be given a name.
    static const bool canLink = access("/proc/self/fd", X_OK) == 0;
    if (!canLink) {
        errno = EOPNOTSUPP;
        return -1;
    }
    if (t_stock != nullptr)
        return fromStock(*t_stock, folder, mode);
    const CreatingTurn turn;
    return openUnnamed(folder, mode);
}

int linkUnnamedFile(int fd, const std::string &path)
{
    const PlaceAt place = placeAt(path);
    // The descriptor itself, where the system lets the process that opened the file link it
    // (older systems let only a process that may read every folder): its lookup through /proc
    // makes an inode for it each time, which costs more than the link. Where it is refused
    // (ENOENT), /proc from then on; a folder that is not there fails both ways.
    static std::atomic<bool> throughProc{false};
    if (!throughProc.load(std::memory_order_relaxed)) {
        if (linkat(fd, "", place.folder, place.name, AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT)
            return errno;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), place.folder, place.name, AT_SYMLINK_FOLLOW) != 0)
        return errno;
    throughProc.store(true, std::memory_order_relaxed);
    return 0;
}

namespace {

// ".NAME.quorvel-INODE" followed by `kind`, NAME cut to fit.
std::string lastingPathFor(const std::string &folder, std::string_view name, ino_t inode,
                           std::string_view kind)
{
    const std::string suffix = ".quorvel-" + std::to_string(inode) + std::string(kind);
    // Looked for beside every file a run reads: the folder's limit is asked only for a long
    // name, as every file system in use takes more than this.
    constexpr std::size_t kAlwaysFits = 128;
    if (1 + name.size() + suffix.size() <= kAlwaysFits)
        return folder + "." + std::string(name) + suffix;
    const std::size_t limit = nameLimit(folder);
    const std::size_t room = limit > suffix.size() + 1 ? limit - suffix.size() - 1 : 0;
    return folder + "." + std::string(cutName(name, room)) + suffix;
}

} // namespace

std::string backupPathFor(const std::string &folder, std::string_view name, ino_t inode)
{
    return lastingPathFor(folder, name, inode, ".bak");
}

std::string replacementPathFor(const std::string &folder, std::string_view name, ino_t inode)
{
    return lastingPathFor(folder, name, inode, ".new");
}

namespace {

// Makes a file of a new temporary name (see createTemporaryFile) with `make`, which returns a
// result of at least 0, or -1 with errno set; tries another name when it was taken.
template <typename Make>
int underTemporaryName(const std::string &folder, std::string_view name, std::string_view suffix,
                       std::string &path, int &registration, Make make)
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
        int made = -1;
        {
            const Creating creating;
            if (creating.ending()) {
                registration = -1;
                errno = EINTR;
                return -1;
            }
            // Registered before it exists, so no moment passes in which an interrupt leaves it.
            registration = registerPath(candidate);
            made = make(candidate);
        }
        if (made >= 0) {
            path = std::move(candidate);
            return made;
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

} // namespace

int createTemporaryFile(const std::string &folder, std::string_view name, std::string_view suffix,
                        std::string &path, int &registration)
{
    return underTemporaryName(
        folder, name, suffix, path, registration, [](const std::string &candidate) {
            // Open for reading too: a backup is read back when a rewrite
            // in place fails.
            return openPlace(candidate, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        });
}

int linkAsTemporaryFile(int fd, const std::string &folder, std::string_view name, std::string &path,
                        int &registration)
{
    const int linked = underTemporaryName(folder, name, "", path, registration,
                                          [fd](const std::string &candidate) {
                                              const int fault = linkUnnamedFile(fd, candidate);
                                              errno = fault;
                                              return fault == 0 ? 0 : -1;
                                          });
    return linked == 0 ? 0 : errno;
}

int linkAsReplacement(int fd, const std::string &folder, std::string_view name, ino_t inode,
                      std::string &path, int &registration)
{
    std::string candidate = replacementPathFor(folder, name, inode);
    int fault = 0;
    {
        const Creating creating;
        if (creating.ending()) {
            registration = -1;
            return EINTR;
        }
        registration = registerPath(candidate);
        fault = linkUnnamedFile(fd, candidate);
        // One left by a program killed before its rename: the old file is still in place.
        if (fault == EEXIST && unlinkPlace(candidate) == 0)
            fault = linkUnnamedFile(fd, candidate);
    }
    if (fault == 0) {
        path = std::move(candidate);
        return 0;
    }
    forgetTemporaryFile(registration);
    registration = -1;
    return linkAsTemporaryFile(fd, folder, name, path, registration);
}

void forgetTemporaryFile(int registration)
{
    if (registration >= 0 && static_cast<std::size_t>(registration) < kSlotCount)
        g_states[static_cast<std::size_t>(registration)].store(kFree, std::memory_order_release);
}

std::size_t temporaryFileCapacity()
{
    return kSlotCount;
}

void removeTemporaryFiles() noexcept
{
    g_ending.store(true);
    waitForCreations();
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        if (g_states[i].load(std::memory_order_acquire) == kHeld)
            ::unlink(g_paths[i]);
    }
}

} // namespace files
