#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// Where the steps of a run (LineSteps) put each line they are done with: the document's
/// working copy, a flat output, or a chunk worked out ahead. A store holds the lines kept so
/// far in order; the line being worked on is "the current line", and those after it are ahead.
class LineStore
{
public:
    virtual ~LineStore() = default;

    /// The current line is kept unchanged; `line` holds its bytes as they were read.
    virtual void keepAsRead(std::string_view line) = 0;

    /// The current line is kept with the text `line`.
    virtual void keep(std::string_view line) = 0;

    /// keep(), free to take the bytes of `line`, which is then left with any contents.
    virtual void keepTaking(std::string &line) { keep(line); }

    /// The current line is removed.
    virtual void drop() = 0;

    /// The current line continues the last kept line: that line is removed from the store and
    /// its text put into `line`, to be worked on again with the current line's rest. False,
    /// `line` untouched, when no line was kept.
    virtual bool takeLast(std::string &line) = 0;

    /// The bytes of the lines kept and of those ahead, the current one left out and breaks not
    /// counted: what a size limit on the whole text leaves the current line is the rest.
    virtual std::uint64_t bytesAround() const = 0;
};

} // namespace engine
