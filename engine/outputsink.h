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

    /// Drops everything written, so that the output starts again from nothing: a run does so
    /// when a tag continued on a later line changes a line already written.
    virtual void restart() = 0;
};

/// An output held in memory.
class StringSink final : public OutputSink
{
public:
    void write(std::string_view bytes) override { m_text += bytes; }

    void restart() override { m_text.clear(); }

    std::string &text() { return m_text; }

private:
    std::string m_text;
};

} // namespace engine
