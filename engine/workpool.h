#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

/// The processors this process may run on (its CPU affinity mask), at least 1.
unsigned usableProcessors();

/// Helper threads that take work piece by piece from the sources added to them. One pool
/// serves every run of the process, so files worked on at the same time share its threads
/// instead of each starting its own. Threads are started only when there is work for them:
/// as many as the pieces on offer that no idle thread can take, up to the pool's size. A
/// process that never has parallel work starts none.
class WorkPool
{
public:
    /// Work that the pool's threads take one piece at a time.
    class Source
    {
    public:
        virtual ~Source() = default;

        /// Does one piece of work and returns true, or returns false at once when no piece
        /// can be taken now. Called on the pool's threads, several at a time.
        virtual bool workOnce() = 0;

    private:
        friend class WorkPool;
        int m_busy = 0; // threads inside workOnce(), guarded by the pool's mutex
    };

    /// A pool of at most `helpers` threads (none: sources are only worked on by their
    /// owners). None is started yet.
    explicit WorkPool(unsigned helpers);
    ~WorkPool();
    WorkPool(const WorkPool &) = delete;
    WorkPool &operator=(const WorkPool &) = delete;

    /// The process's pool: one helper fewer than the usable processors, as the thread that
    /// starts a run works on it too. Made on first use and never stopped.
    static WorkPool &shared();

    /// The most threads the pool runs.
    unsigned helperCount() const { return m_limit; }

    /// The threads started so far, those on their way included.
    unsigned startedCount();

    /// The threads waiting for work now.
    unsigned idleCount();

    /// The pool's threads start taking work from `source`, which has `pieces` pieces for them
    /// now (those its owner does not take itself).
    void add(Source &source, std::size_t pieces);

    /// No thread takes work from `source` any more; returns once none is inside it.
    void remove(Source &source);

    /// New work may be there to take: up to `pieces` threads that found none look again
    /// (waking more than there are pieces would only have them find nothing), and threads
    /// are started for the pieces no idle thread is there for.
    void wake(std::size_t pieces);

private:
    void serve();
    void startFor(std::size_t pieces); // with the mutex held
    void startOwed();                  // with the mutex held: the next of m_toStart
    void owe(std::size_t pieces);      // with the mutex held
    void notify(std::size_t pieces);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_left;
    std::vector<Source *> m_sources;
    std::uint64_t m_generation = 0;
    std::size_t m_nextSource = 0;
    bool m_stopping = false;
    const unsigned m_limit;
    std::size_t m_idle = 0;      // threads waiting for work
    std::size_t m_wakesOwed = 0; // threads the woken ones are still to wake
    std::size_t m_toStart = 0;   // threads the started ones are still to start
    std::vector<std::thread> m_threads;
};

/// Work handed to the pool's threads while its owner goes on with other work: a thread takes it
/// when one is free, or the owner does it in wait() when none has. Destroying it waits.
class BackgroundWork final : private WorkPool::Source
{
public:
    explicit BackgroundWork(std::function<void()> work, WorkPool &pool = WorkPool::shared());
    ~BackgroundWork() override;
    BackgroundWork(const BackgroundWork &) = delete;
    BackgroundWork &operator=(const BackgroundWork &) = delete;

    /// Returns once the work is done, done here if no thread took it; rethrows its failure.
    void wait();

private:
    bool workOnce() override;
    void finish() noexcept;

    std::function<void()> m_work;
    WorkPool &m_pool;
    std::atomic<bool> m_taken{false};
    bool m_added = false;
    std::exception_ptr m_failure;
};

/// Calls `work(i)` for every i below `count`, on `pool`'s threads and on the caller's, and
/// returns once every call has returned: the caller does the pieces no thread takes, so the
/// work is done even when every thread is busy elsewhere. `work` must not throw.
void workInPieces(std::size_t count, const std::function<void(std::size_t)> &work,
                  WorkPool &pool = WorkPool::shared());

} // namespace engine
