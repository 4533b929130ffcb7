#pragma once

#include <cstddef>
#include <string>

namespace engine {

/// Lines from this size on are worked out in room of their own, on large pages.
constexpr std::size_t kLargePageFromBytes = 1 << 20;

/// Gives `text` room for at least `bytes` (its contents kept), backed by large pages where the
/// system offers them. A buffer of megabytes written once pays a page fault and a page's
/// clearing every 4 KB otherwise, which for a long line costs as much as a tenth of its
/// work. Room it already has is kept as it is.
void reserveOnLargePages(std::string &text, std::size_t bytes);

} // namespace engine
