#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The document seen as lines of single-byte text.
///
/// The text is held as blocks, the pieces between line breaks: "a" CR LF "b" is the blocks
/// "a" and "b"; "a" CR LF is "a" and an empty last block; the empty text is one empty block.
/// The lines are the blocks, less an empty last block (the place after a final line break).
/// An editor widget and the in-memory document implement this with the same semantics, so
/// the optimization run behaves identically on both.
class DocumentLines
{
public:
    virtual ~DocumentLines() = default;

    /// Number of lines: line breaks plus one, less one when the text ends with a break.
    virtual int count() const = 0;

    /// The line's text without its break; an index with no line gives the empty text.
    virtual std::string line(int index) const = 0;

    /// Replaces the text of a line, keeping its break. An index with no line does nothing.
    /// A CR LF in the text ends the line there, and what follows goes on as new lines.
    /// Putting the empty text into a last line with no break after it leaves the text ending
    /// with the break before it, so the count drops by one.
    virtual void put(int index, std::string_view text) = 0;

    /// Removes a line with the break that follows it; the last line, with no break after it,
    /// loses its text and the break before it stays. An index with no line does nothing.
    virtual void remove(int index) = 0;

    /// The text becomes the given lines, each followed by a break (an empty list leaves the
    /// empty text).
    virtual void replaceAll(std::vector<std::string> lines) = 0;

    /// All blocks in order; joined with CR LF they give the editor's text.
    virtual std::vector<std::string> blocks() const = 0;

    /// The text becomes these blocks, replacing what was there. An empty list means the
    /// empty text.
    virtual void setBlocks(std::vector<std::string> blocks) = 0;

    /// Every line, in order.
    virtual std::vector<std::string> copyLines() const;

    /// The blocks joined with CR LF: the bytes that a save writes.
    virtual std::string text() const;

    /// Length of every line followed by CR LF: the sum of the line lengths plus 2 per line.
    virtual std::uint64_t wholeTextLength() const;
};

} // namespace engine
