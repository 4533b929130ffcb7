#include "batch.h"

#include "groupcommit.h"

#include "engine/compressionfigure.h"

#include "files/temporaryfiles.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <utility>

namespace cli {

namespace {

using FileStatus = struct stat;

// Whether a task that follows `first` on the same file would only do its work again: the file
// rewritten in place once is what the user asked for, whatever names it was given by.
bool repeats(const FileTask &first, const FileTask &later)
{
    return first.destination == FileTask::Destination::InPlace &&
           later.destination == FileTask::Destination::InPlace && !first.review && !later.review &&
           first.encoding == later.encoding && first.options == later.options &&
           first.lineEndings == later.lineEndings;
}

// What a task that repeats another reports: the file as that one left it, unchanged since.
FileOutcome repeatedOutcome(const FileOutcome &first)
{
    FileOutcome outcome = first;
    if (outcome.succeeded && !outcome.copy) {
        outcome.status = OutcomeStatus::Unchanged;
        outcome.bytesBefore = outcome.bytesAfter;
        outcome.lengthBefore = outcome.lengthAfter;
        outcome.linesBefore = outcome.linesAfter;
        outcome.compressionFigure =
            engine::compressionFigure(outcome.lengthBefore, outcome.lengthAfter);
        outcome.diff.clear();
    }
    return outcome;
}

// The tasks to run, grouped so that tasks touching the same file share one group, which one
// worker runs in order; groups are ordered by their first task. A task that repeats one before
// it on the same file is left out of the groups, in `repeatsOf` of that one.
struct TaskGroups
{
    std::vector<std::vector<std::size_t>> groups;
    std::map<std::size_t, std::vector<std::size_t>> repeatsOf;
};

TaskGroups groupBySameFile(const std::vector<FileTask> &tasks)
{
    TaskGroups result;
    std::vector<std::vector<std::size_t>> &groups = result.groups;
    std::map<std::pair<dev_t, ino_t>, std::size_t> groupOfFile;
    std::map<std::string, std::size_t> groupOfPath;
    const auto addTo = [&](auto &groupOf, const auto &key, std::size_t task) {
        const auto [entry, added] = groupOf.try_emplace(key, groups.size());
        if (added)
            groups.emplace_back();
        std::vector<std::size_t> &group = groups[entry->second];
        for (const std::size_t earlier : group) {
            if (repeats(tasks[earlier], tasks[task])) {
                result.repeatsOf[earlier].push_back(task);
                return;
            }
        }
        group.push_back(task);
    };
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        // The status taken as the batch was planned, else asked now.
        FileStatus info{};
        const bool known = tasks[i].inputStatus && (info = *tasks[i].inputStatus, true);
        if (tasks[i].readsStandardInput())
            groups.push_back({i}); // given at most once, and names no file
        else if (known || stat(tasks[i].input.c_str(), &info) == 0)
            addTo(groupOfFile, std::pair(info.st_dev, info.st_ino), i);
        else
            addTo(groupOfPath, tasks[i].input, i);
    }
    return result;
}

// Files are committed in waves of this many, so that the flushes of a wave's files overlap and
// each folder is flushed once a wave.
constexpr std::size_t kWaveSize = 256;
// Flushes of a wave under way at once: the disk gets them together, whatever -j is.
constexpr unsigned kSyncThreads = 16;

class ParallelBatch
{
public:
    ParallelBatch(const std::vector<FileTask> &tasks, const engine::Options &options,
                  StandardStreams streams)
        : m_tasks(tasks), m_options(options), m_streams(streams), m_grouped(groupBySameFile(tasks)),
          m_groups(m_grouped.groups), m_outcomes(tasks.size())
    {}

    bool run(int jobs, const OutcomeReport &report)
    {
        std::size_t wanted = std::min(static_cast<std::size_t>(std::max(jobs, 1)), m_groups.size());
        // Every worker may be committing one wave while another fills. A low descriptor limit
        // means fewer workers and smaller waves.
        const OpenBudget budget =
            openBudget(kWaveSize * (wanted + 1), static_cast<unsigned>(wanted));
        wanted = std::min<std::size_t>(wanted, budget.jobs);
        m_madeAhead = budget.madeAhead;
        const std::size_t waves = wanted + 1;
        // Within the temporary files an interrupt can clean up too, those of the files being
        // written by the workers included.
        const std::size_t open =
            std::min(budget.saves, files::temporaryFileCapacity() -
                                       std::min(files::temporaryFileCapacity(), wanted));
        m_waveSize = std::max<std::size_t>(1, open / waves);

        std::vector<std::jthread> workers;
        try {
            while (workers.size() < wanted)
                workers.emplace_back([this] { work(); });
        } catch (const std::system_error &) {
            // Fewer threads than asked for still finish the batch; none at all, this thread.
            if (workers.empty())
                work();
        }

        bool allSucceeded = true;
        for (std::size_t i = 0; i < m_tasks.size(); ++i) {
            FileOutcome outcome = waitForOutcome(i);
            allSucceeded = allSucceeded && outcome.succeeded;
            report(i, outcome);
        }
        return allSucceeded;
    }

private:
    struct Waiting
    {
        std::size_t index;
        PreparedFile prepared;
    };

    // A group to go on with from its task `next`, once another run lets go of the file.
    struct Resume
    {
        std::size_t group;
        std::size_t next;
    };

    void work()
    {
        // A worker makes the files of a folder several at a time.
        const files::UnnamedFileStock stock(m_madeAhead);
        for (std::size_t group = m_nextGroup++; group < m_groups.size(); group = m_nextGroup++) {
            if (const std::size_t stopped = runGroup(group, 0); stopped < m_groups[group].size()) {
                const std::lock_guard lock(m_mutex);
                m_busy.push_back({group, stopped});
            }
        }
        // Nothing left to start: what waits is committed now rather than after the files still
        // under way elsewhere, which commit their own on leaving.
        commitWave();
        retryBusy();
    }

    // Runs the group's tasks from `next` on; returns where it stopped because another run
    // holds the file, or the group's size once all are done.
    std::size_t runGroup(std::size_t group, std::size_t next)
    {
        const std::vector<std::size_t> &tasks = m_groups[group];
        for (std::size_t k = next; k < tasks.size(); ++k) {
            PreparedFile prepared = prepareFile(m_tasks[tasks[k]], m_options, m_streams,
                                                /*waitForLock=*/false, otherNamesOf(tasks[k]));
            if (prepared.busy)
                return k;
            if (!prepared.save)
                publish(tasks[k], std::move(prepared.outcome));
            else if (k + 1 < tasks.size())
                publish(tasks[k], commitAlone(prepared)); // the next task reads it
            else
                addToWave({tasks[k], std::move(prepared)});
        }
        return tasks.size();
    }

    // Files that another run holds are tried again until it lets go. Before each try this
    // process lets go of its own, committing what waits: the other run may be waiting for one
    // of them.
    void retryBusy()
    {
        thread_local std::mt19937 random{std::random_device{}()};
        std::chrono::milliseconds pause{1};
        for (;;) {
            std::optional<Resume> resume;
            {
                const std::lock_guard lock(m_mutex);
                if (!m_busy.empty()) {
                    resume = m_busy.front();
                    m_busy.pop_front();
                }
            }
            // What the last try added to the wave goes in now, and before the next try.
            commitWave();
            if (!resume)
                return;
            const std::size_t stopped = runGroup(resume->group, resume->next);
            if (stopped == m_groups[resume->group].size()) {
                pause = std::chrono::milliseconds{1};
                continue;
            }
            {
                const std::lock_guard lock(m_mutex);
                m_busy.push_back({resume->group, stopped});
            }
            // Apart in time from the other run's tries, which would otherwise meet these.
            std::this_thread::sleep_for(
                std::uniform_int_distribution<std::chrono::milliseconds::rep>(1, pause.count())(
                    random) *
                std::chrono::milliseconds{1});
            pause = std::min(pause * 2, std::chrono::milliseconds{64});
        }
    }

    // The inputs of the tasks that repeat `task`: names of its file too.
    std::vector<std::string> otherNamesOf(std::size_t task) const
    {
        std::vector<std::string> names;
        if (const auto found = m_grouped.repeatsOf.find(task); found != m_grouped.repeatsOf.end()) {
            for (const std::size_t repeat : found->second)
                names.push_back(m_tasks[repeat].input);
        }
        return names;
    }

    void commitWave()
    {
        std::vector<Waiting> rest;
        {
            const std::lock_guard lock(m_mutex);
            rest.swap(m_wave);
        }
        commit(rest);
    }

    void addToWave(Waiting waiting)
    {
        std::vector<Waiting> full;
        {
            const std::lock_guard lock(m_mutex);
            m_wave.push_back(std::move(waiting));
            if (m_wave.size() < m_waveSize)
                return;
            full.swap(m_wave);
        }
        commit(full);
    }

    void commit(std::vector<Waiting> &wave)
    {
        if (wave.empty())
            return;
        std::vector<GroupedSave> saves;
        saves.reserve(wave.size());
        for (Waiting &waiting : wave)
            saves.push_back({&*waiting.prepared.save, waiting.prepared.newEntriesIn,
                             waiting.prepared.path, &waiting.prepared.lock});
        commitTogether(saves, kSyncThreads);
        std::vector<std::pair<std::size_t, FileOutcome>> outcomes;
        outcomes.reserve(wave.size());
        for (std::size_t i = 0; i < wave.size(); ++i) {
            wave[i].prepared.save.reset();
            outcomes.emplace_back(wave[i].index,
                                  committedOutcome(wave[i].prepared, saves[i].fault));
        }
        // The wave's outcomes at once: the reporting thread wakes once, not once a file.
        {
            const std::lock_guard lock(m_mutex);
            for (auto &[index, outcome] : outcomes)
                store(index, std::move(outcome));
        }
        m_finished.notify_all();
    }

    void publish(std::size_t index, FileOutcome outcome)
    {
        {
            const std::lock_guard lock(m_mutex);
            store(index, std::move(outcome));
        }
        m_finished.notify_all();
    }

    // Under m_mutex.
    void store(std::size_t index, FileOutcome outcome)
    {
        if (const auto found = m_grouped.repeatsOf.find(index);
            found != m_grouped.repeatsOf.end()) {
            for (const std::size_t repeat : found->second)
                m_outcomes[repeat] = repeatedOutcome(outcome);
        }
        m_outcomes[index] = std::move(outcome);
    }

    FileOutcome waitForOutcome(std::size_t index)
    {
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [&] { return m_outcomes[index].has_value(); });
        FileOutcome outcome = std::move(*m_outcomes[index]);
        m_outcomes[index].reset();
        return outcome;
    }

    const std::vector<FileTask> &m_tasks;
    const engine::Options &m_options;
    StandardStreams m_streams;
    const TaskGroups m_grouped;
    const std::vector<std::vector<std::size_t>> &m_groups;
    std::atomic<std::size_t> m_nextGroup{0};
    std::size_t m_waveSize = kWaveSize;
    std::size_t m_madeAhead = 0;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    std::vector<std::optional<FileOutcome>> m_outcomes;
    std::vector<Waiting> m_wave;
    std::deque<Resume> m_busy;
};

} // namespace

bool runBatch(const std::vector<FileTask> &tasks, const engine::Options &options, int jobs,
              StandardStreams streams, const OutcomeReport &report)
{
    if (tasks.size() > 1)
        return ParallelBatch(tasks, options, streams).run(jobs, report);
    if (tasks.empty())
        return true;
    const FileOutcome outcome = processFile(tasks.front(), options, streams);
    report(0, outcome);
    return outcome.succeeded;
}

} // namespace cli
