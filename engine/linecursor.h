#pragma once

#include "bytetext.h"

#include <cstring>
#include <string>
#include <string_view>

namespace engine {

/// A line being rewritten at a walking position p, as a gap buffer: the characters before p
/// are in m_left, those from p on are m_right[m_read...]. Deleting at p, inserting before p
/// and stepping p cost constant time, so one walk over a line is linear in its length.
/// Positions are 1-based as in the scanner's rules; offsets are relative to p.
class LineCursor
{
public:
    /// Works on `line` in place; take() puts the result back into it.
    explicit LineCursor(std::string &line) : m_left(scratch()), m_right(line) { m_left.clear(); }

    std::size_t position() const { return m_left.size() + 1; }
    std::size_t remaining() const { return m_right.size() - m_read; }
    std::string_view tail() const { return {m_right.data() + m_read, remaining()}; }

    /// The byte at p + offset, or -1 where the line holds no character.
    int at(std::ptrdiff_t offset) const
    {
        if (offset < 0) {
            const auto back = static_cast<std::size_t>(-offset);
            return back <= m_left.size() ? static_cast<unsigned char>(m_left[m_left.size() - back])
                                         : -1;
        }
        const auto ahead = static_cast<std::size_t>(offset);
        return ahead < remaining() ? static_cast<unsigned char>(m_right[m_read + ahead]) : -1;
    }

    /// True when the characters from p on, ASCII capitals folded, begin with `literal`.
    bool matches(std::string_view literal) const
    {
        if (remaining() < literal.size())
            return false;
        const char *text = m_right.data() + m_read;
        for (std::size_t i = 0; i < literal.size(); ++i) {
            if (searchFold(text[i]) != literal[i])
                return false;
        }
        return true;
    }

    void advance() { m_left.push_back(m_right[m_read++]); }

    void advanceBy(std::size_t count)
    {
        m_left.append(m_right, m_read, count);
        m_read += count;
    }

    /// p moves back by one; the character before p becomes the one at p.
    void back()
    {
        m_right[--m_read] = m_left.back();
        m_left.pop_back();
    }

    void backBy(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            back();
    }

    /// Deletes `count` characters from p on (no more than the line holds).
    void erase(std::size_t count) { m_read += std::min(count, remaining()); }

    /// Deletes the one character at p + offset; costs `offset`.
    void eraseAt(std::size_t offset)
    {
        std::memmove(&m_right[m_read + 1], &m_right[m_read], offset);
        ++m_read;
    }

    /// Deletes the character before p; p keeps designating the same character.
    void eraseBefore() { m_left.pop_back(); }

    /// Inserts a character at p; p then designates the character that was at p.
    void insertBefore(char c) { m_left.push_back(c); }

    void set(std::size_t offset, char c) { m_right[m_read + offset] = c; }

    /// Puts the rewritten text back into the line; the cursor is spent.
    void finish() { m_right.replace(0, m_read, m_left); }

private:
    // The characters before p are built in one buffer per thread, so rewriting a line
    // allocates nothing once the buffer has grown to the longest line.
    static std::string &scratch()
    {
        thread_local std::string buffer;
        return buffer;
    }

    std::string &m_left;
    std::string &m_right;
    std::size_t m_read = 0;
};

} // namespace engine
