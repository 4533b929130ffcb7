#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// Where the steps of a run (LineSteps) put each line they are done with: the document's
/// working copy, a flat output, or a chunk worked out ahead. A store holds the lines kept so
/// far in order; the line being worked on is "the current line", and those after it are
/// ahead. The steps call these, once per line but for takeLast() and bytesAround():
///
/// - `keepAsRead(line)`: the current line is kept unchanged; `line` holds its bytes as read.
/// - `keep(line)`: the current line is kept with the text `line`.
/// - `keepTaking(line)`: the same, free to take the bytes of `line`, which is then left with
///   any contents.
/// - `drop()`: the current line is removed.
/// - `takeLast(line)`: the current line continues the last kept line: that line is removed
///   from the store and its text put into `line`, to be worked on again with the current
///   line's rest. False, `line` untouched, when no line was kept.
/// - `bytesAround()`: the bytes of the lines kept and of those ahead, the current one left
///   out and breaks not counted: what a size limit on the whole text leaves the current line
///   is the rest.
///
/// The store is a template parameter rather than a base class, so that the steps of a blank
/// line, which a text may hold millions of, cost no call.
template <typename Store>
concept LineStore = requires(Store store, const Store &held, std::string_view text,
                             std::string &line)
{
    store.keepAsRead(text);
    store.keep(text);
    store.keepTaking(line);
    store.drop();
    {
        store.takeLast(line)
        } -> std::same_as<bool>;
    {
        held.bytesAround()
        } -> std::convertible_to<std::uint64_t>;
};

/// A store that lets the steps work the current line out in place, at the end of the text that
/// holds its kept lines, so that the line's bytes are copied once:
///
/// - `lineBuffer(size)`: that text, whose bytes from its current size on the steps make the
///   current line (a source of `size` bytes); null when the line is better worked out apart
///   and kept with keepTaking(), as a long one.
/// - `keepWorked(start)`: the current line is kept with the text's bytes from `start` on.
///
/// To drop the line, the steps cut the text back to `start` and call drop().
template <typename Store>
concept InPlaceStore = LineStore<Store> && requires(Store store, std::size_t size)
{
    {
        store.lineBuffer(size)
        } -> std::same_as<std::string *>;
    store.keepWorked(size);
};

} // namespace engine
