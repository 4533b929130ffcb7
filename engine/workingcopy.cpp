/*
 * Moves the lines one by one from the pending list to the done list, or discards them. The current
 * line's bytes are in neither running total, so it can be rewritten at any length before it is
 * counted. A join takes back the last done line, and a live document learns of it only when the
 * joined line is kept or dropped.
 */
#include "workingcopy.h"

#include "documentlines.h"

namespace engine {

WorkingCopy::WorkingCopy(std::vector<std::string> blocks, DocumentLines *live)
    : m_live(live), m_pending(std::move(blocks))
{
    if (!m_pending.empty() && m_pending.back().empty())
        m_pending.pop_back();
    m_done.reserve(m_pending.size());
    for (const std::string &line : m_pending)
        m_aheadBytes += line.size();
    if (!m_pending.empty())
        m_aheadBytes -= m_pending.front().size();
}

std::uint64_t WorkingCopy::bytes() const
{
    return bytesAround() + (atEnd() ? 0 : m_pending[m_next].size());
}

std::vector<std::string> WorkingCopy::takeLines()
{
    m_pending.clear();
    m_next = 0;
    return std::move(m_done);
}

void WorkingCopy::keepAsRead(std::string_view)
{
    keepCurrent();
}

void WorkingCopy::keep(std::string_view line)
{
    m_pending[m_next].assign(line);
    if (m_live) {
        showJoin();
        m_live->put(index(), line);
    }
    keepCurrent();
}

void WorkingCopy::keepTaking(std::string &line)
{
    m_pending[m_next].swap(line);
    if (m_live) {
        showJoin();
        m_live->put(index(), m_pending[m_next]);
    }
    keepCurrent();
}

void WorkingCopy::drop()
{
    if (m_live) {
        showJoin();
        m_live->remove(index());
    }
    // Swapping with a temporary gives the line's memory back at once, which clear() need not do.
    std::string().swap(m_pending[m_next]);
    advance();
}

bool WorkingCopy::takeLast(std::string &line)
{
    if (m_done.empty())
        return false;
    line = std::move(m_done.back());
    m_done.pop_back();
    m_doneBytes -= line.size();
    m_joined = true;
    return true;
}

void WorkingCopy::keepCurrent()
{
    // The size is read before the move, which may leave the string empty.
    m_doneBytes += m_pending[m_next].size();
    m_done.push_back(std::move(m_pending[m_next]));
    advance();
}

void WorkingCopy::advance()
{
    m_joined = false;
    if (++m_next < m_pending.size())
        m_aheadBytes -= m_pending[m_next].size();
}

// The live document still holds the line that was joined to the one above as a line of its
// own, until the joined line is worked out: it goes now.
void WorkingCopy::showJoin()
{
    // index() has already dropped by one through takeLast(): with three lines done before the join
    // it is now 2, and the line to remove is at 3.
    if (m_joined)
        m_live->remove(index() + 1);
}

} // namespace engine
