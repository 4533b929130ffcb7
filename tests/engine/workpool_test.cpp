#include "engine/flatrun.h"
#include "engine/memorydocument.h"
#include "engine/optimizationrun.h"
#include "engine/options.h"
#include "engine/outputsink.h"
#include "engine/workpool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::WorkPool;

// A number of pieces, each taken once; the test waits until the pool's threads took them all.
class Pieces : public WorkPool::Source
{
public:
    explicit Pieces(int count) : m_left(count) {}

    bool workOnce() override
    {
        int left = m_left.load();
        do {
            if (left == 0)
                return false;
        } while (!m_left.compare_exchange_weak(left, left - 1));
        if (left == 1) {
            const std::lock_guard lock(m_mutex);
            m_allTaken = true;
            m_done.notify_all();
        }
        return true;
    }

    void waitUntilAllTaken()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return m_allTaken; });
    }

private:
    std::atomic<int> m_left;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_allTaken = false;
};

// Pieces offered in rounds, each of which waits (ten seconds at most) until the whole round's
// pieces are being worked on at once: a round is done together only when every thread took
// part in it.
class Rounds : public WorkPool::Source
{
public:
    explicit Rounds(int size) : m_size(size) {}

    void offerRound()
    {
        const std::lock_guard lock(m_mutex);
        m_offered += m_size;
    }

    bool workOnce() override
    {
        std::unique_lock lock(m_mutex);
        if (m_taken == m_offered)
            return false;
        const int round = m_taken++ / m_size;
        m_changed.notify_all();
        const bool together = m_changed.wait_for(lock, std::chrono::seconds(10),
                                                 [&] { return m_taken >= (round + 1) * m_size; });
        if (together)
            ++m_together;
        m_changed.notify_all();
        return true;
    }

    // The pieces that met the rest of their round, once every piece offered so far was taken
    // (twenty seconds at most).
    int waitForTogether(int pieces)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_together >= pieces; });
        return m_together;
    }

private:
    const int m_size;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_offered = 0;
    int m_taken = 0;
    int m_together = 0;
};

TEST(WorkPool, EveryIdleThreadWokenForNewPiecesJoinsIn)
{
    WorkPool pool(4);
    Rounds rounds(4);
    rounds.offerRound();
    pool.add(rounds, 4);
    ASSERT_EQ(rounds.waitForTogether(4), 4);
    // Every thread has gone to sleep; one wake for four pieces must bring all four back.
    for (int i = 0; i < 1000 && pool.idleCount() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(pool.idleCount(), 4u);
    rounds.offerRound();
    pool.wake(4);
    EXPECT_EQ(rounds.waitForTogether(8), 8);
    EXPECT_EQ(pool.startedCount(), 4u);
    pool.remove(rounds);
}

TEST(WorkPool, StartsThreadsOnlyForThePiecesOnOffer)
{
    WorkPool pool(4);
    EXPECT_EQ(pool.helperCount(), 4u);
    EXPECT_EQ(pool.startedCount(), 0u);

    Pieces none(0);
    pool.add(none, 0);
    EXPECT_EQ(pool.startedCount(), 0u);
    pool.remove(none);

    Pieces two(2);
    pool.add(two, 2);
    EXPECT_EQ(pool.startedCount(), 2u);
    two.waitUntilAllTaken(); // by the pool's threads: nobody else works on it
    pool.remove(two);
}

TEST(WorkPool, GrowsNoFurtherThanItsSize)
{
    WorkPool pool(3);
    Pieces many(50);
    pool.add(many, 50);
    EXPECT_EQ(pool.startedCount(), 3u);
    many.waitUntilAllTaken();
    pool.remove(many);
}

TEST(WorkPool, RunsOnADocumentOfOneChunkStartNoThread)
{
    WorkPool pool(4);
    engine::Options options;
    options.set(engine::Switch::BS, true);
    engine::FlatRunTuning tuning;
    tuning.pool = &pool;
    tuning.parallelFromBytes = 0;
    tuning.chunkBytes = 1024;
    const std::string small = "<p>a  b</p>\r\n<p>c</p>\r\n";
    engine::StringSink sink;
    engine::flatOptimizationRun(small, options, sink, tuning);
    EXPECT_EQ(sink.text(), "<p>a b</p>\r\n<p>c</p>\r\n");
    EXPECT_EQ(pool.startedCount(), 0u);

    // Eight chunks: threads for the chunks the run does not take first, as many as the pool has.
    std::string large;
    while (large.size() < 8 * tuning.chunkBytes)
        large += small;
    engine::StringSink largeSink;
    engine::flatOptimizationRun(large, options, largeSink, tuning);
    EXPECT_EQ(pool.startedCount(), 4u);
}

TEST(WorkPool, LineRunsWorkTheirLinesOutAheadOnThePoolGiven)
{
    WorkPool pool(3);
    engine::Options options;
    options.set(engine::Switch::BS, true);
    const engine::RunTuning tuning{0, &pool};
    // One chunk of lines: the run works it out itself.
    engine::MemoryDocument small = engine::MemoryDocument::fromText("<p>a  b</p>\r\n<p>c</p>\r\n");
    engine::optimizationRun(small, options, {}, tuning);
    EXPECT_EQ(small.text(), "<p>a b</p>\r\n<p>c</p>\r\n");
    EXPECT_EQ(pool.startedCount(), 0u);

    // Many chunks: the pool's threads take those the run does not, and the text is the same.
    std::string large;
    for (int i = 0; i < 20000; ++i)
        large += "<p>a  b</p>\r\n";
    engine::MemoryDocument ahead = engine::MemoryDocument::fromText(large);
    engine::optimizationRun(ahead, options, {}, tuning);
    EXPECT_EQ(pool.startedCount(), 3u);
    engine::MemoryDocument serial = engine::MemoryDocument::fromText(large);
    engine::optimizationRun(serial, options, {}, engine::RunTuning{SIZE_MAX});
    EXPECT_EQ(ahead.text(), serial.text());
}

} // namespace

namespace {

TEST(WorkPool, WorkInPiecesDoesEachPieceOnceWhateverThePool)
{
    WorkPool none(0);
    WorkPool three(3);
    for (WorkPool *pool : {&none, &three}) {
        for (const std::size_t count : {0u, 1u, 2u, 500u}) {
            std::vector<std::atomic<int>> done(count);
            engine::workInPieces(
                count, [&](std::size_t index) { done[index].fetch_add(1); }, *pool);
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ(done[i].load(), 1) << "piece " << i << " of " << count;
        }
    }
    EXPECT_EQ(none.startedCount(), 0u);
}

} // namespace

namespace {

TEST(WorkPool, BackgroundWorkIsDoneOnceByAThreadOrByItsOwner)
{
    // With a thread free, the thread does it while the owner waits for nothing of its own.
    WorkPool one(1);
    const std::thread::id owner = std::this_thread::get_id();
    std::atomic<int> done{0};
    std::thread::id by;
    std::mutex mutex;
    std::condition_variable started;
    bool running = false;
    {
        engine::BackgroundWork work(
            [&] {
                by = std::this_thread::get_id();
                const std::lock_guard lock(mutex);
                running = true;
                started.notify_all();
                done.fetch_add(1);
            },
            one);
        std::unique_lock lock(mutex);
        ASSERT_TRUE(started.wait_for(lock, std::chrono::seconds(10), [&] { return running; }));
        lock.unlock();
        work.wait();
        work.wait();
    }
    EXPECT_EQ(done.load(), 1);
    EXPECT_NE(by, owner);

    // With no thread, the owner does it when it waits, or when the work goes.
    WorkPool none(0);
    {
        engine::BackgroundWork work([&] { done.fetch_add(1); }, none);
        EXPECT_EQ(done.load(), 1);
        work.wait();
        EXPECT_EQ(done.load(), 2);
    }
    {
        const engine::BackgroundWork work([&] { done.fetch_add(1); }, none);
    }
    EXPECT_EQ(done.load(), 3);
}

TEST(WorkPool, BackgroundWorkHandsItsFailureToTheOwner)
{
    WorkPool none(0);
    engine::BackgroundWork work([] { throw std::runtime_error("refused"); }, none);
    EXPECT_THROW(work.wait(), std::runtime_error);
    EXPECT_NO_THROW(work.wait()); // handed over once
}

} // namespace
