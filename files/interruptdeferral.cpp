#include "interruptdeferral.h"

#include <atomic>

namespace files {

namespace {

// Sequentially consistent throughout: a handler that sees no rewrite under way is seen by
// every rewrite that begins after it, and the reverse.
std::atomic<int> g_rewrites{0};
std::atomic<int> g_signal{0};
std::atomic<void (*)(int)> g_action{nullptr};

static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

} // namespace

void setInterruptAction(void (*action)(int signal))
{
    g_action.store(action);
}

bool deferInterrupt(int signal) noexcept
{
    g_signal.store(signal);
    return g_rewrites.load() > 0;
}

bool beginRewrite() noexcept
{
    g_rewrites.fetch_add(1);
    if (g_signal.load() == 0)
        return true;
    endRewrite();
    return false;
}

bool interruptPending() noexcept
{
    return g_signal.load() != 0;
}

void endRewrite() noexcept
{
    if (g_rewrites.fetch_sub(1) != 1)
        return;
    const int signal = g_signal.load();
    void (*action)(int) = g_action.load();
    if (signal != 0 && action != nullptr)
        action(signal);
}

} // namespace files
