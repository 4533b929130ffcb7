#include "workpool.h"

#include <algorithm>
#include <atomic>
#include <sched.h>
#include <system_error>
#include <utility>

namespace engine {

namespace {

// The threads that each thread started or woken for new work starts or wakes in its turn.
constexpr int kFanOut = 2;

} // namespace

unsigned usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

WorkPool::WorkPool(unsigned helpers) : m_limit(helpers) {}

WorkPool::~WorkPool()
{
    std::vector<std::thread> threads;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (std::thread &thread : threads)
        thread.join();
}

WorkPool &WorkPool::shared()
{
    // Never destroyed: threads blocked in a wait end with the process.
    static WorkPool *const pool = new WorkPool(usableProcessors() - 1);
    return *pool;
}

unsigned WorkPool::startedCount()
{
    const std::lock_guard lock(m_mutex);
    return static_cast<unsigned>(m_threads.size() + m_toStart);
}

unsigned WorkPool::idleCount()
{
    const std::lock_guard lock(m_mutex);
    return static_cast<unsigned>(m_idle);
}

void WorkPool::add(Source &source, std::size_t pieces)
{
    {
        const std::lock_guard lock(m_mutex);
        m_sources.push_back(&source);
        ++m_generation;
        startFor(pieces);
        owe(pieces);
    }
    notify(pieces);
}

void WorkPool::remove(Source &source)
{
    std::unique_lock lock(m_mutex);
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), &source), m_sources.end());
    m_left.wait(lock, [&] { return source.m_busy == 0; });
}

void WorkPool::wake(std::size_t pieces)
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_generation;
        startFor(pieces);
        owe(pieces);
    }
    notify(pieces);
}

void WorkPool::startFor(std::size_t pieces)
{
    // A thread busy now takes another piece only once it is done: the pieces beyond the idle
    // threads, and those on their way, get threads of their own. One is started here and each
    // new thread starts two more, so that the caller, whose work waits for the pieces, pays
    // for one thread rather than for all.
    const std::size_t coming = m_idle + m_toStart;
    const std::size_t wanted = pieces > coming ? pieces - coming : 0;
    const std::size_t room = m_limit - std::min<std::size_t>(m_limit, m_threads.size() + m_toStart);
    m_toStart += std::min(wanted, room);
    startOwed();
}

void WorkPool::startOwed()
{
    if (m_toStart == 0 || m_stopping)
        return;
    try {
        m_threads.emplace_back([this] { serve(); });
        --m_toStart;
    } catch (const std::system_error &) {
        m_toStart = 0; // fewer threads still do all the work: the owners work on it too
    }
}

void WorkPool::owe(std::size_t pieces)
{
    // One thread is woken for the pieces and each woken thread wakes two more: waking an idle
    // processor costs the waker more than a small piece of work, and the waker is a run that
    // waits for the pieces. Two each, so that a dozen are up after a few steps.
    if (pieces > 0)
        m_wakesOwed = std::min(std::max(m_wakesOwed, pieces - 1), m_idle);
}

void WorkPool::notify(std::size_t pieces)
{
    if (pieces > 0)
        m_wake.notify_one();
}

void WorkPool::serve()
{
    std::unique_lock lock(m_mutex);
    for (int i = 0; i < kFanOut; ++i)
        startOwed();
    while (!m_stopping) {
        const std::uint64_t generation = m_generation;
        bool worked = false;
        // The sources are taken in turn, so that runs going on together share the threads.
        for (std::size_t tried = 0; tried < m_sources.size() && !worked; ++tried) {
            const std::size_t index = m_nextSource++ % m_sources.size();
            Source &source = *m_sources[index];
            ++source.m_busy;
            lock.unlock();
            worked = source.workOnce();
            lock.lock();
            if (--source.m_busy == 0)
                m_left.notify_all();
        }
        if (!worked) {
            ++m_idle;
            m_wake.wait(lock, [&] { return m_stopping || m_generation != generation; });
            --m_idle;
            for (int i = 0; i < kFanOut && m_wakesOwed > 0; ++i) {
                m_wakesOwed = std::min(m_wakesOwed - 1, m_idle);
                m_wake.notify_one();
            }
        }
    }
}

namespace {

// Pieces numbered from 0, each taken once by whichever thread comes first.
class NumberedPieces final : public WorkPool::Source
{
public:
    NumberedPieces(std::size_t count, const std::function<void(std::size_t)> &work)
        : m_count(count), m_work(work)
    {}

    bool workOnce() override
    {
        const std::size_t index = m_next.fetch_add(1);
        if (index >= m_count)
            return false;
        m_work(index);
        return true;
    }

private:
    const std::size_t m_count;
    const std::function<void(std::size_t)> &m_work;
    std::atomic<std::size_t> m_next{0};
};

} // namespace

void workInPieces(std::size_t count, const std::function<void(std::size_t)> &work, WorkPool &pool)
{
    if (count <= 1 || pool.helperCount() == 0) {
        for (std::size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    NumberedPieces pieces(count, work);
    pool.add(pieces, std::min<std::size_t>(count - 1, pool.helperCount()));
    while (pieces.workOnce()) {
    }
    // Every piece is taken; those the threads took are done once none is inside any more.
    pool.remove(pieces);
}

BackgroundWork::BackgroundWork(std::function<void()> work, WorkPool &pool)
    : m_work(std::move(work)), m_pool(pool)
{
    if (m_pool.helperCount() > 0) {
        m_pool.add(*this, 1);
        m_added = true;
    }
}

BackgroundWork::~BackgroundWork()
{
    finish();
}

bool BackgroundWork::workOnce()
{
    if (m_taken.exchange(true))
        return false;
    try {
        m_work();
    } catch (...) {
        m_failure = std::current_exception();
    }
    return true;
}

void BackgroundWork::finish() noexcept
{
    workOnce();
    // Taken by now; a thread that took it is done once none is inside any more.
    if (m_added) {
        m_pool.remove(*this);
        m_added = false;
    }
}

void BackgroundWork::wait()
{
    finish();
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
}

} // namespace engine
