#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DocumentLines;

/// A line run's copy of the document's lines, as the LineStore of its steps. The copy is
/// split at the current line: lines before it are done (kept), the current line and those
/// after it are pending. Keeping, removing or joining the current line costs constant time.
///
/// With a live document every change is also made in that document as it happens, at the
/// same index; otherwise the done lines go into the document at the end (takeLines()).
class WorkingCopy
{
public:
    /// The copy of `blocks` (the document's blocks) without an empty last one: its lines.
    WorkingCopy(std::vector<std::string> blocks, DocumentLines *live);

    /// The lines as they were read, those done so far left empty or moved out.
    const std::vector<std::string> &pendingLines() const { return m_pending; }

    /// The current line's position among the lines the copy was made from.
    std::size_t sourcePosition() const { return m_next; }
    bool atEnd() const { return m_next == m_pending.size(); }
    std::string_view current() const { return m_pending[m_next]; }

    /// The lines now: done, the current one and those after it.
    int count() const { return static_cast<int>(m_done.size() + m_pending.size() - m_next); }
    /// The current line's index among them.
    int index() const { return static_cast<int>(m_done.size()); }

    /// The bytes of every line.
    std::uint64_t bytes() const;

    /// The done lines; the copy is left empty.
    std::vector<std::string> takeLines();

    void keepAsRead(std::string_view line);
    void keep(std::string_view line);
    void keepTaking(std::string &line);
    void drop();
    bool takeLast(std::string &line);
    std::uint64_t bytesAround() const { return m_doneBytes + m_aheadBytes; }

private:
    void keepCurrent();
    void advance();
    void showJoin();

    DocumentLines *const m_live;
    std::vector<std::string> m_done;
    std::vector<std::string> m_pending;
    std::size_t m_next = 0;
    std::uint64_t m_doneBytes = 0;
    std::uint64_t m_aheadBytes = 0; // of the lines after the current one
    bool m_joined = false;          // the current line was joined to the last done one
};

} // namespace engine
