#include "workpool.h"

#include <algorithm>
#include <sched.h>

namespace engine {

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

WorkPool::WorkPool(unsigned helpers)
{
    try {
        for (unsigned i = 0; i < helpers; ++i)
            m_threads.emplace_back([this] { serve(); });
    } catch (const std::system_error &) {
        // Fewer threads than asked for still do all the work: the owners work on it too.
    }
}

WorkPool::~WorkPool()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

WorkPool &WorkPool::shared()
{
    // Never destroyed: threads blocked in a wait end with the process.
    static WorkPool *const pool = new WorkPool(usableProcessors() - 1);
    return *pool;
}

void WorkPool::add(Source &source)
{
    {
        const std::lock_guard lock(m_mutex);
        m_sources.push_back(&source);
        ++m_generation;
    }
    m_wake.notify_all();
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
    }
    if (pieces >= m_threads.size()) {
        m_wake.notify_all();
        return;
    }
    for (std::size_t i = 0; i < pieces; ++i)
        m_wake.notify_one();
}

void WorkPool::serve()
{
    std::unique_lock lock(m_mutex);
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
        if (!worked)
            m_wake.wait(lock, [&] { return m_stopping || m_generation != generation; });
    }
}

} // namespace engine
