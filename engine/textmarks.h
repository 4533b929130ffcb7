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

    /// lineAt(text, start): the line that begins at `start` (< the text's size).
    LineSpan lineAt(std::size_t start)
    {
        const std::size_t end = nextBreak(start);
        const std::size_t next = end != m_text.size() ? pastBreak(m_text, end) : end;
        return {std::string_view(m_text.data() + start, end - start), next};
    }

    /// passStartsIn(text, at, size) for `at` within the text.
    std::uint64_t passStarts(std::size_t at) { return window(m_starts, at); }

private:
    // The first CR or LF at or after `from` (< the text's size), or the text's size.
    std::size_t nextBreak(std::size_t from)
    {
        // The sixty-four places from `from` at once: most lines end among them.
        if (const std::uint64_t bits = window(m_breaks, from))
            return from + static_cast<std::size_t>(std::countr_zero(bits));
        for (from += kPassStartWindow; from < m_text.size(); from += kPassStartWindow) {
            // A line that runs on past the block read is searched to its end without the marks
            // of the blocks it spans: the passes over the line read those, once.
            if (from >= m_end)
                return static_cast<std::size_t>(findLineBreak(m_text.data() + from,
                                                              m_text.data() + m_text.size(),
                                                              m_text.data()) -
                                                m_text.data());
            if (const std::uint64_t bits = window(m_breaks, from))
                return from + static_cast<std::size_t>(std::countr_zero(bits));
        }
        return m_text.size();
    }

    static constexpr std::size_t kBlockWords = 64; // 4 KB of text a block
    static constexpr std::size_t kBlockBytes = kBlockWords * kPassStartWindow;
    using Words = std::array<std::uint64_t, kBlockWords + 1>;

    // The bits of `words` for the sixty-four places from `at`, the block that holds them read
    // first when it is not the one read.
    std::uint64_t window(const Words &words, std::size_t at)
    {
        if (at < m_base || at >= m_end)
            fill(at);
        const std::size_t offset = at - m_base;
        const std::size_t word = offset / kPassStartWindow;
        const unsigned shift = offset % kPassStartWindow;
        // The two words as one, shifted: a single double shift on processors that have one.
        __extension__ using Pair = unsigned __int128;
        return static_cast<std::uint64_t>((Pair{words[word + 1]} << 64 | words[word]) >> shift);
    }

    // The block of windows from the one that holds `at`, and one window more, for the bits
    // that a place near the block's end asks.
    void fill(std::size_t at)
    {
        m_base = at - at % kPassStartWindow;
        m_end = m_base + kBlockWords * kPassStartWindow;
        textMarksIn(m_text.data(), m_text.size(), m_base, kBlockWords + 1,
                    m_withStarts ? m_starts.data() : nullptr, m_breaks.data());
        // The next block's bytes are asked for now, to come in while the lines of this one
        // are worked on: its walk is most often the first to read them.
        if (m_base + 2 * kBlockBytes + kPassStartWindow > m_text.size())
            return;
        for (std::size_t k = 1; k <= kBlockWords; ++k)
            __builtin_prefetch(m_text.data() + m_end + k * kPassStartWindow);
    }

    std::string_view m_text;
    bool m_withStarts;
    std::size_t m_base = 0; // of the block read
    std::size_t m_end = 0;
    Words m_starts{};
    Words m_breaks{};
};

} // namespace engine
