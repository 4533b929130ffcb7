#pragma once

#include "bytetext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace engine {

/// A line being rewritten at a walking position p, as a gap buffer inside the line itself:
/// the characters before p are line[0, m_moved) followed by line[m_runFrom, m_read), those from
/// p on are line[m_read, end). The line may be the end of a larger buffer, which holds other
/// text before it. The characters that p passes stay where they are, as one run before p, until
/// a rewrite at p needs the head whole: passing costs nothing, and the run moves once a rewrite.
/// Deleting at p, inserting before p and stepping p cost constant time (amortized), so one
/// walk over a line is linear in its length; while nothing has been deleted, nothing is copied.
/// Positions are 1-based as in the scanner's rules; offsets are relative to p.
class LineCursor
{
public:
    /// Works in place on the line that is `text` from `start` on; finish() closes the gap.
    explicit LineCursor(std::string &text, std::size_t start = 0)
        : m_line(text), m_start(start), m_data(text.data() + start), m_size(text.size() - start)
    {}

    std::size_t position() const { return headSize() + 1; }
    std::size_t remaining() const { return m_size - m_read; }
    /// The line's length as rewritten so far.
    std::size_t length() const { return headSize() + remaining(); }
    std::string_view tail() const { return {m_data + m_read, remaining()}; }
    /// How many rewritten characters lie before p.
    std::size_t headSize() const { return m_moved + (m_read - m_runFrom); }
    /// The rewritten characters before p, gathered in front of the gap.
    std::string_view head()
    {
        gather();
        return {m_data, m_moved};
    }
    /// How many bytes of the line's buffer lie before tail(): the head and the gap. A vector
    /// search may read them, to mask them off.
    std::size_t bufferBefore() const { return m_read; }
    /// The same counted from the start of the whole text, the text before the line included:
    /// bytes a reader may load and mask off.
    std::size_t textBefore() const { return m_start + m_read; }
    /// Where the character at p stood in the line as the cursor received it (0-based); a
    /// character inserted before p counts where the character after it stood.
    std::size_t sourceOffset() const { return m_read - m_inserted; }

    /// The byte at p + offset, or -1 where the line holds no character.
    int at(std::ptrdiff_t offset) const
    {
        if (offset < 0) {
            const auto back = static_cast<std::size_t>(-offset);
            const std::size_t run = m_read - m_runFrom;
            if (back <= run)
                return static_cast<unsigned char>(m_data[m_read - back]);
            return back - run <= m_moved ? static_cast<unsigned char>(m_data[m_moved + run - back])
                                         : -1;
        }
        const auto ahead = static_cast<std::size_t>(offset);
        return ahead < remaining() ? static_cast<unsigned char>(m_data[m_read + ahead]) : -1;
    }

    /// True when the characters from p on, ASCII capitals folded, begin with `literal`.
    bool matches(std::string_view literal) const { return matchesFoldedAt(tail(), 0, literal); }
    bool matches(const FoldedLiteral &literal) const { return literal.matchesAt(tail(), 0); }

    void advance() { ++m_read; }

    void advanceBy(std::size_t count) { m_read += count; }

    /// p moves back by one; the character before p becomes the one at p.
    void back()
    {
        if (m_read != m_runFrom) { // it stands there already
            --m_read;
            return;
        }
        m_data[--m_read] = m_data[--m_moved];
        m_runFrom = m_read;
        noteRewrite(m_read);
    }

    void backBy(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            back();
    }

    /// Deletes `count` characters from p on (no more than the line holds).
    void erase(std::size_t count)
    {
        gather();
        m_read += std::min(count, remaining());
        m_runFrom = m_read;
    }

    /// Deletes the one character at p + offset; costs `offset` and the run that p passed, which
    /// moves on by one place with the characters before the deleted one, in one move.
    void eraseAt(std::size_t offset)
    {
        moveBytes(m_data + m_runFrom + 1, m_data + m_runFrom, m_read + offset - m_runFrom);
        noteRewrite(m_read + offset);
        ++m_runFrom;
        ++m_read;
    }

    /// Deletes the character before p; p keeps designating the same character.
    void eraseBefore()
    {
        gather();
        --m_moved;
    }

    /// Inserts a character at p; p then designates the character that was at p.
    void insertBefore(char c)
    {
        gather();
        if (m_moved == m_read)
            widenGap();
        m_data[m_moved++] = c;
    }

    void set(std::size_t offset, char c)
    {
        m_data[m_read + offset] = c;
        noteRewrite(m_read + offset);
    }

    /// One past the last place of the line's buffer (the offsets of bufferBefore()) that the
    /// cursor rewrote since forgetRewrites(), or 0: what a reader of the bytes ahead of p has
    /// to read again. Stepping p forward, deleting from p on and inserting before p rewrite
    /// nothing from p on; an insertion that widens the gap moves every byte.
    std::size_t rewrittenTo() const { return m_rewrittenTo; }
    void forgetRewrites() { m_rewrittenTo = 0; }

    /// Closes the gap: the line holds the rewritten text; the cursor is spent.
    void finish()
    {
        if (m_moved == m_runFrom)
            return;
        moveBytes(m_data + m_moved, m_data + m_runFrom, m_size - m_runFrom);
        m_line.resize(m_start + m_moved + m_size - m_runFrom);
    }

private:
    // Moves `count` bytes to a place that may overlap them. The short moves of a walk between its
    // stops are done here, with loads that all come before the stores.
    static void moveBytes(char *to, const char *from, std::size_t count)
    {
        if (count > 16) {
            std::memmove(to, from, count);
            return;
        }
        if (count >= 8) {
            std::uint64_t first, last;
            std::memcpy(&first, from, 8);
            std::memcpy(&last, from + count - 8, 8);
            std::memcpy(to, &first, 8);
            std::memcpy(to + count - 8, &last, 8);
        } else if (count >= 4) {
            std::uint32_t first, last;
            std::memcpy(&first, from, 4);
            std::memcpy(&last, from + count - 4, 4);
            std::memcpy(to, &first, 4);
            std::memcpy(to + count - 4, &last, 4);
        } else if (count > 0) {
            // One, two or three bytes: the first, the middle and the last one.
            const char first = from[0], middle = from[count / 2], last = from[count - 1];
            to[0] = first;
            to[count / 2] = middle;
            to[count - 1] = last;
        }
    }

    // The run that p passed joins the head in front of the gap, which then ends at p.
    void gather()
    {
        const std::size_t run = m_read - m_runFrom;
        if (m_moved != m_runFrom)
            moveBytes(m_data + m_moved, m_data + m_runFrom, run);
        m_moved += run;
        m_runFrom = m_read;
    }

    void noteRewrite(std::size_t place) { m_rewrittenTo = std::max(m_rewrittenTo, place + 1); }

    // Makes room for insertions at p, the head gathered. The gap grows with the line's
    // insertions so far, so that many insertions move the rest of the line only a few times.
    void widenGap()
    {
        const std::size_t room = std::max<std::size_t>(16, m_inserted);
        m_line.insert(m_start + m_read, room, '\0');
        m_data = m_line.data() + m_start;
        m_size = m_line.size() - m_start;
        m_rewrittenTo = static_cast<std::size_t>(-1);
        m_read += room;
        m_runFrom = m_read;
        m_inserted += room;
    }

    std::string &m_line;
    const std::size_t m_start; // of the line in m_line
    char *m_data; // m_line's bytes, held apart so that a store to them does not make it read again
    std::size_t m_size;
    std::size_t m_moved = 0;   // the head's characters in front of the gap
    std::size_t m_runFrom = 0; // where the run of the head's last characters begins
    std::size_t m_read = 0;
    std::size_t m_inserted = 0; // room made for insertions so far
    std::size_t m_rewrittenTo = 0;
};

} // namespace engine
