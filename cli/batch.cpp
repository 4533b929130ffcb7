#include "batch.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <utility>

namespace cli {

namespace {

using FileStatus = struct stat;

// The task indexes grouped so that tasks touching the same file share one group, which one
// worker runs in order. Groups are ordered by their first task.
std::vector<std::vector<std::size_t>> groupBySameFile(const std::vector<FileTask> &tasks)
{
    std::vector<std::vector<std::size_t>> groups;
    std::map<std::pair<dev_t, ino_t>, std::size_t> groupOfFile;
    std::map<std::string, std::size_t> groupOfPath;
    const auto addTo = [&groups](auto &groupOf, const auto &key, std::size_t task) {
        const auto [entry, added] = groupOf.try_emplace(key, groups.size());
        if (added)
            groups.emplace_back();
        groups[entry->second].push_back(task);
    };
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        FileStatus info{};
        if (tasks[i].readsStandardInput())
            groups.push_back({i}); // given at most once, and names no file
        else if (stat(tasks[i].input.c_str(), &info) == 0)
            addTo(groupOfFile, std::pair(info.st_dev, info.st_ino), i);
        else
            addTo(groupOfPath, tasks[i].input, i);
    }
    return groups;
}

class ParallelBatch
{
public:
    ParallelBatch(const std::vector<FileTask> &tasks, const engine::OptionSet &options,
                  StandardStreams streams)
        : m_tasks(tasks), m_options(options), m_streams(streams), m_groups(groupBySameFile(tasks)),
          m_outcomes(tasks.size())
    {}

    bool run(int jobs, const OutcomeReport &report)
    {
        std::vector<std::jthread> workers;
        const std::size_t wanted = std::min(static_cast<std::size_t>(jobs), m_groups.size());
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
    void work()
    {
        for (std::size_t group = m_nextGroup++; group < m_groups.size(); group = m_nextGroup++) {
            for (const std::size_t index : m_groups[group]) {
                FileOutcome outcome = processFile(m_tasks[index], m_options, m_streams);
                {
                    const std::lock_guard lock(m_mutex);
                    m_outcomes[index] = std::move(outcome);
                }
                m_finished.notify_all();
            }
        }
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
    const engine::OptionSet &m_options;
    StandardStreams m_streams;
    const std::vector<std::vector<std::size_t>> m_groups;
    std::atomic<std::size_t> m_nextGroup{0};
    std::mutex m_mutex;
    std::condition_variable m_finished;
    std::vector<std::optional<FileOutcome>> m_outcomes;
};

} // namespace

bool runBatch(const std::vector<FileTask> &tasks, const engine::OptionSet &options, int jobs,
              StandardStreams streams, const OutcomeReport &report)
{
    if (jobs > 1 && tasks.size() > 1)
        return ParallelBatch(tasks, options, streams).run(jobs, report);

    bool allSucceeded = true;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const FileOutcome outcome = processFile(tasks[i], options, streams);
        allSucceeded = allSucceeded && outcome.succeeded;
        report(i, outcome);
    }
    return allSucceeded;
}

} // namespace cli
