#pragma once

#include "linebreaks.h"
#include "passstarts.h"
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

/// The places of a text held as one buffer where its lines break and where a built-in pass's
/// text may begin, read a block of windows at a time as a walk over the text asks for them:
/// one walk over the bytes finds both.
class TextMarks
{
public:
    /// The marks of `text`; without `passStarts`, its breaks alone, and passStarts() must not
    /// be asked.
    explicit TextMarks(std::string_view text, bool passStarts = true)
        : m_text(text), m_withStarts(passStarts)
    {}

    std::string_view text() const { return m_text; }

    /// The first CR or LF at or after `from`, or the text's size.
    std::size_t nextBreak(std::size_t from)
    {
        while (from < m_text.size()) {
            if (from < m_base || from >= m_end)
                fill(from);
            const std::size_t offset = from - m_base;
            const std::uint64_t bits =
                m_breaks[offset / kPassStartWindow] >> (offset % kPassStartWindow);
            if (bits != 0)
                return from + static_cast<std::size_t>(std::countr_zero(bits));
            from += kPassStartWindow - offset % kPassStartWindow;
        }
        return m_text.size();
    } /// lineAt(text, start): the line that begins at `start` (< the text's size).
    LineSpan lineAt(std::size_t start)
    {
        const std::size_t end = nextBreak(start);
        std::size_t next = end;
        if (end != m_text.size())
            next +=
                m_text[end] == '\r' && end + 1 != m_text.size() && m_text[end + 1] == '\n' ? 2 : 1;
        return {m_text.substr(start, end - start), next};
    }

    /// passStartsIn(text, at, size) for `at` within the text.
    std::uint64_t passStarts(std::size_t at)
    {
        if (at < m_base || at >= m_end)
            fill(at);
        const std::size_t offset = at - m_base;
        const std::size_t word = offset / kPassStartWindow;
        const unsigned shift = offset % kPassStartWindow;
        const std::uint64_t bits = m_starts[word] >> shift;
        return shift == 0 ? bits : bits | m_starts[word + 1] << (kPassStartWindow - shift);
    }

private:
    static constexpr std::size_t kBlockWords = 64; // 4 KB of text a block

    // The block of windows from the one that holds `at`.
    void fill(std::size_t at)
    {
        m_base = at - at % kPassStartWindow;
        m_end = m_base + kBlockWords * kPassStartWindow;
        // One window more than the block, for the bits that a position near its end asks.
        textMarksIn(m_text.data(), m_text.size(), m_base, kBlockWords + 1,
                    m_withStarts ? m_starts.data() : nullptr, m_breaks.data());
    }

    std::string_view m_text;
    bool m_withStarts;
    std::size_t m_base = 0; // of the block read
    std::size_t m_end = 0;
    std::array<std::uint64_t, kBlockWords + 1> m_starts{};
    std::array<std::uint64_t, kBlockWords + 1> m_breaks{};
};

} // namespace engine
