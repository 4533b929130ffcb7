/*
 * Gathers finished lines in one buffer and passes the older ones to the sink. Each entry of
 * m_starts is an offset into m_text, so the two change together, while m_lineCount also counts
 * lines already handed over. Moving bytes to the sink adds them to m_handedOver, which keeps
 * bytes() unchanged.
 */
#include "flatoutput.h"

#include "outputsink.h"

#include <algorithm>
#include <limits>

namespace engine {

FlatOutput::FlatOutput(OutputSink &sink, std::size_t pieceBytes, bool mayHandOver,
                       std::uint64_t aheadBytes)
    : m_sink(sink), m_pieceBytes(std::max<std::size_t>(pieceBytes, 1)), m_mayHandOver(mayHandOver),
      m_handOverFrom(mayHandOver ? m_pieceBytes : std::numeric_limits<std::size_t>::max()),
      m_aheadBytes(aheadBytes)
{}

void FlatOutput::keepAll(std::string_view text, const std::size_t *firstStart,
                         const std::size_t *lastStart, std::size_t offset)
{
    // Taken before the append. It may wrap below zero, but adding a start of at least `offset`
    // wraps it back: with 10 bytes held and offset 40, start 45 becomes 15.
    const std::size_t base = m_text.size() - offset;
    m_text += text;
    for (const std::size_t *start = firstStart; start != lastStart; ++start)
        m_starts.push_back(base + *start);
    m_lineCount += static_cast<std::uint64_t>(lastStart - firstStart);
    handOverPiece();
}

void FlatOutput::keepTakingLong(std::string &line)
{
    handOverAll();
    // The buffer was just cleared, so the caller gets an empty string back.
    m_text.swap(line);
    m_text += "\r\n";
    m_starts.assign(1, 0);
    ++m_lineCount;
}

void FlatOutput::keepAllTaking(std::string &text, const std::size_t *firstStart,
                               const std::size_t *lastStart)
{
    // Without handing over the threshold is the largest size_t, so the text is copied and held
    // lines stay.
    if (text.size() < m_handOverFrom || firstStart == lastStart) {
        keepAll(text, firstStart, lastStart, 0);
        return;
    }
    handOverAll();
    m_text.swap(text);
    m_starts.assign(firstStart, lastStart);
    m_lineCount += static_cast<std::uint64_t>(lastStart - firstStart);
    handOverPiece();
}

bool FlatOutput::takeLast(std::string &line)
{
    if (m_lineCount == 0)
        return false;
    // Lines are counted but none is held: the last one is already in the sink.
    if (m_starts.empty())
        throw HandedOver();
    const std::size_t start = m_starts.back();
    // The 2 leaves out the line's CR LF.
    line.assign(m_text, start, m_text.size() - 2 - start);
    m_text.resize(start);
    m_starts.pop_back();
    --m_lineCount;
    return true;
}

void FlatOutput::finish(bool lastBreak)
{
    if (!lastBreak && !m_text.empty())
        m_text.resize(m_text.size() - 2);
    handOverAll();
}

void FlatOutput::handOverBefore(std::size_t handed)
{
    m_sink.write(std::string_view(m_text).substr(0, handed));
    m_handedOver += handed;
    m_text.erase(0, handed);
    // The last line alone remains, now at the front.
    m_starts.assign(1, 0);
}

// Every kept line goes to the sink.
void FlatOutput::handOverAll()
{
    m_sink.write(m_text);
    m_handedOver += m_text.size();
    m_text.clear();
    m_starts.clear();
}

} // namespace engine
