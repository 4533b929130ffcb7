#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

/// Reads a harness's input front to back: single bytes and short texts for its settings, then
/// the rest as the text under test. Past the end every read gives zeros and empty texts, so
/// any input, the empty one included, is a valid case.
class FuzzInput
{
public:
    FuzzInput(const std::uint8_t *data, std::size_t size)
        : m_rest(reinterpret_cast<const char *>(data), size)
    {}

    std::uint8_t byte()
    {
        if (m_rest.empty())
            return 0;
        const auto value = static_cast<std::uint8_t>(m_rest.front());
        m_rest.remove_prefix(1);
        return value;
    }

    /// A text of 0 to `maxLength` bytes, its length taken from the byte before it.
    std::string text(std::size_t maxLength)
    {
        const std::size_t length = std::min<std::size_t>(byte() % (maxLength + 1), m_rest.size());
        std::string value(m_rest.substr(0, length));
        m_rest.remove_prefix(length);
        return value;
    }

    /// What is left, at most `maxLength` bytes of it.
    std::string_view rest(std::size_t maxLength) const { return m_rest.substr(0, maxLength); }

private:
    std::string_view m_rest;
};

} // namespace fuzz
