#include "groupcommit.h"

#include "files/atomicfile.h"
#include "files/filelock.h"
#include "files/placeat.h"
#include "files/temporaryfiles.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace cli {

namespace {

// One group's renames and links at a time. Each takes its folder's lock in the kernel: two
// groups into one folder at once would take it by turns, file by file, the waiting thread
// spinning for it each time.
std::mutex g_renamingGroup;

// Below this many files on one file system, their own flushes cost less than flushing it all.
constexpr std::size_t kWholeFileSystemFrom = 16;

// Runs `step` on every index below `count`, on up to `threads` threads.
void inParallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)> &step)
{
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++)
            step(i);
    };
    std::vector<std::jthread> helpers;
    const std::size_t wanted = std::min<std::size_t>(threads, count);
    try {
        while (helpers.size() + 1 < wanted)
            helpers.emplace_back(work);
    } catch (const std::system_error &) {
        // Fewer helpers only take longer.
    }
    work();
}

void syncEach(std::vector<GroupedSave *> &saves, unsigned threads)
{
    inParallel(saves.size(), threads, [&](std::size_t i) {
        if (!saves[i]->save->syncData())
            saves[i]->fault = saves[i]->save->fault();
    });
}

// Flushes the file system holding `folder` as a whole: one journal commit and one disk flush
// for any number of files, where each file's own fdatasync would pay its own.
bool syncFileSystemOf(const std::string &folder)
{
    const int fd = files::openPlace(folder.empty() ? std::string(".") : folder,
                                    O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = syncfs(fd) == 0;
    ::close(fd);
    return synced;
}

// Whole file system flushes shared by the waves that want one at the same time. A flush
// covers only what was written before it began, so a wave counts the first one to begin
// after it asks, or a later one: it starts that flush itself when none is running, and
// otherwise waits for the running one and shares the next with every wave that asked
// meanwhile.
class SharedFlushes
{
public:
    bool flush(dev_t device, const std::string &folder)
    {
        std::unique_lock lock(m_mutex);
        Flushes &flushes = m_devices[device];
        const std::uint64_t wanted = flushes.started + 1;
        while (flushes.finished < wanted) {
            if (flushes.running) {
                m_ended.wait(lock);
                continue;
            }
            flushes.running = true;
            const std::uint64_t mine = ++flushes.started;
            lock.unlock();
            const bool synced = syncFileSystemOf(folder);
            lock.lock();
            flushes.running = false;
            flushes.finished = mine;
            flushes.lastSynced = synced;
            m_ended.notify_all();
        }
        return flushes.lastSynced;
    }

private:
    struct Flushes
    {
        std::uint64_t started = 0;
        std::uint64_t finished = 0;
        bool running = false;
        bool lastSynced = false;
    };
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::map<dev_t, Flushes> m_devices;
};

SharedFlushes g_sharedFlushes;

// Makes the saves' data durable. Many saves on one file system are flushed with it (syncfs),
// then each is asked for its own writeback's fault, which syncfs cannot tell apart; few saves,
// or those on a file system whose flush failed, are flushed one by one, in parallel.
void syncAllData(std::vector<GroupedSave> &saves, unsigned threads)
{
    std::map<dev_t, std::vector<GroupedSave *>> byFileSystem;
    std::map<dev_t, std::string> someFolderOf;
    std::map<std::string, std::optional<dev_t>> deviceOfFolder;
    std::vector<GroupedSave *> oneByOne;
    for (GroupedSave &entry : saves) {
        if (entry.fault != 0)
            continue;
        const std::string &folder = entry.save->folder();
        const auto [known, added] = deviceOfFolder.try_emplace(folder);
        struct stat info
        {
        };
        if (added) {
            const std::string called = folder.empty() ? std::string(".") : folder;
            const files::PlaceAt place = files::placeAt(called);
            if (fstatat(place.folder, place.name, &info, 0) == 0)
                known->second = info.st_dev;
        }
        if (!known->second) {
            oneByOne.push_back(&entry);
            continue;
        }
        byFileSystem[*known->second].push_back(&entry);
        someFolderOf.try_emplace(*known->second, folder);
    }
    for (auto &[device, group] : byFileSystem) {
        if (group.size() < kWholeFileSystemFrom ||
            !g_sharedFlushes.flush(device, someFolderOf[device])) {
            oneByOne.insert(oneByOne.end(), group.begin(), group.end());
            continue;
        }
        for (GroupedSave *entry : group) {
            if (!entry->save->confirmData())
                entry->fault = entry->save->fault();
        }
    }
    syncEach(oneByOne, threads);
}

// The descriptors this process holds now.
std::size_t openDescriptors()
{
    std::error_code error;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
         it.increment(error))
        ++count;
    return error || count == 0 ? 64 : count;
}

// Makes the kernel's descriptor table hold `count` entries now: growing it later, while
// workers open files, makes every thread of the process wait.
void growDescriptorTable(rlim_t count)
{
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, static_cast<int>(count - 1));
    if (high >= 0)
        ::close(high);
    ::close(fd);
}

} // namespace

void commitTogether(std::vector<GroupedSave> &saves, unsigned threads)
{
    // The backups of the rewrites in place get their lasting names, and each of their folders
    // is flushed once, before any of those files changes.
    std::map<std::string, int> backupFolderFault;
    for (GroupedSave &entry : saves) {
        entry.fault = 0;
        if (!entry.save->inPlace())
            continue;
        if (entry.save->secureBackup(/*flushFolder=*/false))
            backupFolderFault.try_emplace(entry.save->folder(), 0);
        else
            entry.fault = entry.save->fault();
    }
    for (auto &[folder, fault] : backupFolderFault)
        fault = files::syncFolder(folder);
    for (GroupedSave &entry : saves) {
        if (entry.fault == 0 && entry.save->inPlace())
            entry.fault = backupFolderFault[entry.save->folder()];
        if (entry.fault != 0)
            entry.save->abort();
        else if (!entry.save->finish())
            entry.fault = entry.save->fault();
    }
    syncAllData(saves, std::max(threads, 1u));

    // The file a rename replaces is held until the end: its blocks are then freed (on a file
    // system mounted with discard, trimmed too, which takes a while) on several threads at
    // once, rather than one after another inside the renames.
    // A held lock's descriptor holds it already when it is the file replaced.
    std::vector<int> replaced(saves.size(), -1);
    std::size_t freed = 0;
    for (std::size_t i = 0; i < saves.size(); ++i) {
        const GroupedSave &entry = saves[i];
        const struct stat *old = entry.fault == 0 ? entry.save->replacedFile() : nullptr;
        if (old == nullptr || entry.path.empty())
            continue;
        ++freed;
        const bool lockHoldsIt = entry.lock && entry.lock->held() &&
                                 entry.lock->status().st_dev == old->st_dev &&
                                 entry.lock->status().st_ino == old->st_ino;
        if (!lockHoldsIt)
            replaced[i] = files::openPlace(entry.path, O_PATH | O_CLOEXEC);
    }

    // The renames, then each folder once. Folders are told apart by name: two names of one
    // folder only cost another flush.
    std::map<std::string, int> folderFault;
    {
        const std::lock_guard renaming(g_renamingGroup);
        for (GroupedSave &entry : saves) {
            if (entry.fault != 0)
                continue;
            if (!entry.save->commit(files::CommitSync{.data = false, .folder = false})) {
                entry.fault = entry.save->fault();
                continue;
            }
            folderFault.try_emplace(entry.save->folder(), 0);
            for (const std::string &folder : entry.newEntriesIn)
                folderFault.try_emplace(folder, 0);
        }
    }
    for (auto &[folder, fault] : folderFault)
        fault = files::syncFolder(folder);
    for (GroupedSave &entry : saves) {
        if (entry.fault != 0)
            continue;
        entry.fault = folderFault[entry.save->folder()];
        for (const std::string &folder : entry.newEntriesIn) {
            if (entry.fault == 0)
                entry.fault = folderFault[folder];
        }
    }
    // Where no file is freed, the closes cost less than the threads that would share them.
    inParallel(saves.size(), freed == 0 ? 1u : std::max(threads, 1u), [&](std::size_t i) {
        if (replaced[i] >= 0)
            ::close(replaced[i]);
        if (saves[i].lock)
            saves[i].lock->release();
    });
}

OpenBudget openBudget(std::size_t wanted, unsigned jobs)
{
    wanted = std::max<std::size_t>(wanted, 1);
    jobs = std::max(jobs, 1u);
    // Kept for the folders being flushed, the settings read and whatever else runs.
    const rlim_t reserve = openDescriptors() + 8;
    // A worker holds an input being read and the files it looks at beside it; a save its lock,
    // its new file (or, in place, its file and its backup) and, while its wave commits, the
    // file it replaces. Where room is left, a worker holds new files it made ahead too
    // (files::UnnamedFileStock).
    constexpr rlim_t kPerJob = 3;
    constexpr rlim_t kPerSave = 3;
    constexpr rlim_t kMostAhead = files::UnnamedFileStock::kMostKept;
    const rlim_t needed =
        reserve + (kPerJob + kMostAhead) * jobs + kPerSave * static_cast<rlim_t>(wanted);
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return {1, 1};
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < needed) {
        rlimit raised = limit;
        raised.rlim_cur =
            limit.rlim_max == RLIM_INFINITY ? needed : std::min<rlim_t>(limit.rlim_max, needed);
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    const rlim_t available =
        limit.rlim_cur == RLIM_INFINITY ? needed : std::min<rlim_t>(limit.rlim_cur, needed);
    const rlim_t free = available > reserve ? available - reserve : 0;
    // Each worker needs room for its own file and one in a wave at least: fewer workers, rather
    // than files failing for want of descriptors.
    OpenBudget budget;
    budget.jobs = static_cast<unsigned>(
        std::clamp<rlim_t>(free / (kPerJob + 2 * kPerSave), 1, static_cast<rlim_t>(jobs)));
    const rlim_t forSaves = free > kPerJob * budget.jobs ? free - kPerJob * budget.jobs : 0;
    budget.saves = std::clamp<std::size_t>(forSaves / kPerSave, 1, wanted);
    const rlim_t left = forSaves > kPerSave * budget.saves ? forSaves - kPerSave * budget.saves : 0;
    budget.madeAhead = std::min<rlim_t>(kMostAhead, left / budget.jobs);
    growDescriptorTable(std::min<rlim_t>(
        available, reserve + (kPerJob + budget.madeAhead) * budget.jobs + kPerSave * budget.saves));
    return budget;
}

} // namespace cli
