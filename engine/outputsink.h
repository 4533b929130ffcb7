#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// Where a run streams the text it produces, in pieces.
class OutputSink
{
public:
    virtual ~OutputSink() = default;

    /// Appends `bytes`. Throws (FileError for a file) when they cannot be written.
    virtual void write(std::string_view bytes) = 0;

    /// Removes the last `count` bytes written (no more than were written) and puts them into
    /// `bytes`: a tag continued on a later line can change a line already handed over. False
    /// when this output cannot give bytes back.
    virtual bool takeBack(std::size_t count, std::string &bytes)
    {
        (void)count;
        (void)bytes;
        return false;
    }

    /// Drops everything written, so that the output starts again from nothing.
    virtual void restart() = 0;
};

/// An output held in memory.
class StringSink final : public OutputSink
{
public:
    void write(std::string_view bytes) override { m_text += bytes; }

    bool takeBack(std::size_t count, std::string &bytes) override
    {
        bytes.assign(m_text, m_text.size() - count);
        m_text.resize(m_text.size() - count);
        return true;
    }

    void restart() override { m_text.clear(); }

    std::string &text() { return m_text; }

private:
    std::string m_text;
};

} // namespace engine
