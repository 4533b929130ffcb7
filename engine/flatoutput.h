#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class OutputSink;

/// The LineStore of a flat run: the lines kept so far, each followed by CR LF, of which all
/// but the last go to the sink once they fill a piece. A join can only take back a line still
/// held: one that reaches a line handed over throws HandedOver, and the run starts again,
/// holding every line until the end.
class FlatOutput
{
public:
    /// A join reached a line already handed over to the sink.
    struct HandedOver
    {
    };

    /// An output into `sink` in pieces of about `pieceBytes`, or held whole without
    /// `mayHandOver`; `aheadBytes` are the bytes of the text's lines still to come.
    FlatOutput(OutputSink &sink, std::size_t pieceBytes, bool mayHandOver,
               std::uint64_t aheadBytes);

    /// Room for `bytes` of kept lines, so that the text does not grow a step at a time.
    void reserve(std::size_t bytes) { m_text.reserve(bytes); }

    std::uint64_t lineCount() const { return m_lineCount; }
    /// The lines kept that takeLast() can still give back; before them it throws HandedOver.
    std::uint64_t heldLines() const { return m_mayHandOver ? m_starts.size() : m_lineCount; }
    /// The bytes kept, the breaks after the lines included.
    std::uint64_t bytes() const { return m_handedOver + m_text.size(); }

    /// The run reads a line of `bytes` bytes: it is no longer ahead.
    void readLine(std::size_t bytes)
    {
        m_aheadBytes -= std::min<std::uint64_t>(m_aheadBytes, bytes);
    }

    /// Keeps lines worked out together: `text` holds them each followed by CR LF; they begin
    /// at [firstStart, lastStart) less `offset`.
    void keepAll(std::string_view text, const std::size_t *firstStart, const std::size_t *lastStart,
                 std::size_t offset);

    /// keepAll() of a chunk's whole `text`, taking its bytes when it is long.
    void keepAllTaking(std::string &text, const std::size_t *firstStart,
                       const std::size_t *lastStart);

    /// Hands over the rest; without the final break when `lastBreak` is false.
    void finish(bool lastBreak);

    void keepAsRead(std::string_view line) { keep(line); }
    // Kept lines by the million: the common case stays in the caller, with no call.
    void keep(std::string_view line)
    {
        m_starts.push_back(m_text.size());
        m_text += line;
        m_text.push_back('\r');
        m_text.push_back('\n');
        ++m_lineCount;
        handOverPiece();
    }
    /// Takes the bytes of a long `line` instead of copying them: what was kept before goes to
    /// the sink.
    void keepTaking(std::string &line)
    {
        if (line.size() < m_handOverFrom)
            keep(line);
        else
            keepTakingLong(line);
    }
    /// The text a line of `size` bytes is worked out at the end of, or null for a long one, whose
    /// bytes keepTaking() takes.
    std::string *lineBuffer(std::size_t size) { return size >= m_handOverFrom ? nullptr : &m_text; }
    [[gnu::always_inline]] void keepWorked(std::size_t start)
    {
        m_starts.push_back(start);
        m_text.append("\r\n", 2);
        ++m_lineCount;
        handOverPiece();
    }
    void drop() {}
    bool takeLast(std::string &line);
    std::uint64_t bytesAround() const { return bytes() - 2 * m_lineCount + m_aheadBytes; }

private:
    // Everything but the last line goes to the sink once it fills a piece.
    void handOverPiece()
    {
        if (m_starts.size() >= 2 && m_starts.back() >= m_handOverFrom)
            handOverBefore(m_starts.back());
    }
    void handOverBefore(std::size_t handed);
    void keepTakingLong(std::string &line);
    void handOverAll();

    OutputSink &m_sink;
    const std::size_t m_pieceBytes;
    const bool m_mayHandOver;
    // Once a line starts this far into the text, the lines before it go to the sink; never
    // without handing over.
    const std::size_t m_handOverFrom;
    std::string m_text;
    std::vector<std::size_t> m_starts; // of the lines in m_text
    std::uint64_t m_lineCount = 0;     // lines kept, those handed over included
    std::uint64_t m_handedOver = 0;    // bytes
    std::uint64_t m_aheadBytes;
};

} // namespace engine
