#include "largepages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace engine {

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
constexpr std::uintptr_t kSmallPage = 4096;
// What the allocator keeps before a block it maps on its own, at most.
constexpr std::size_t kAllocatorHeader = 64;

} // namespace

void reserveOnLargePages(std::string &text, std::size_t bytes)
{
    if (text.capacity() >= bytes)
        return;
    // Whole large pages, one more than the bytes need, and a small page. The system lays a new
    // mapping down right below the last one, which most often begins on a large page's
    // boundary or, being of such a size itself, a small page below one: this room then begins
    // a small page or two before a boundary, and the rest of it is on large pages. Laid down
    // anywhere else, all of it past its first boundary is.
    const std::size_t largePages = bytes / kLargePage + 2;
    text.reserve(largePages * kLargePage + kSmallPage - kAllocatorHeader);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (begin + text.capacity()) & ~(kLargePage - 1);
    // Only advice: where it is refused, the room is on small pages.
    if (first < last)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#endif
}

} // namespace engine
