#include "groupcommit.h"

#include "engine/atomicfile.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace cli {

namespace {

void syncAllData(std::vector<GroupedSave> &saves, unsigned threads)
{
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < saves.size(); i = next++) {
            if (!saves[i].save->syncData())
                saves[i].fault = saves[i].save->fault();
        }
    };
    std::vector<std::jthread> helpers;
    const std::size_t wanted = std::min<std::size_t>(threads, saves.size());
    try {
        while (helpers.size() + 1 < wanted)
            helpers.emplace_back(work);
    } catch (const std::system_error &) {
        // Fewer helpers only take longer.
    }
    work();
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
    for (GroupedSave &entry : saves) {
        entry.fault = 0;
        if (!entry.save->finish())
            entry.fault = entry.save->fault();
    }
    syncAllData(saves, std::max(threads, 1u));

    // The renames, then each folder once. Folders are told apart by name: two names of one
    // folder only cost another flush.
    std::map<std::string, int> folderFault;
    for (GroupedSave &entry : saves) {
        if (entry.fault != 0)
            continue;
        if (!entry.save->commit(engine::CommitSync{.data = false, .folder = false})) {
            entry.fault = entry.save->fault();
            continue;
        }
        folderFault.try_emplace(entry.save->folder(), 0);
        for (const std::string &folder : entry.newEntriesIn)
            folderFault.try_emplace(folder, 0);
    }
    for (auto &[folder, fault] : folderFault)
        fault = engine::syncFolder(folder);
    for (GroupedSave &entry : saves) {
        if (entry.fault != 0)
            continue;
        entry.fault = folderFault[entry.save->folder()];
        for (const std::string &folder : entry.newEntriesIn) {
            if (entry.fault == 0)
                entry.fault = folderFault[folder];
        }
    }
}

std::size_t openSavesAllowed(std::size_t wanted, unsigned jobs)
{
    wanted = std::max<std::size_t>(wanted, 1);
    // Kept for reading inputs, the folders being flushed and whatever else runs.
    const rlim_t reserve = openDescriptors() + 16 + 2 * static_cast<rlim_t>(jobs);
    // An in-place rewrite holds two descriptors, its file and its backup.
    const rlim_t needed = reserve + 2 * static_cast<rlim_t>(wanted);
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1;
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
    const std::size_t allowed = std::clamp<std::size_t>(free / 2, 1, wanted);
    growDescriptorTable(std::min<rlim_t>(available, reserve + 2 * allowed));
    return allowed;
}

} // namespace cli
