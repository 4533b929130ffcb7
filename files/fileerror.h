#pragma once

#include <stdexcept>
#include <string>

namespace files {

/// A document file that could not be read or written. what() is the user-facing message,
/// "Cannot open file <path>" or "Cannot create file <path>".
class FileError : public std::runtime_error
{
public:
    enum class Kind { Open, Create };

    FileError(Kind kind, std::string path)
        : std::runtime_error((kind == Kind::Open ? "Cannot open file " : "Cannot create file ") +
                             path),
          m_kind(kind), m_path(std::move(path))
    {}

    Kind kind() const { return m_kind; }
    const std::string &path() const { return m_path; }

private:
    Kind m_kind;
    std::string m_path;
};

} // namespace files
