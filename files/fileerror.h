#pragma once

#include <stdexcept>
#include <string>

namespace files {

/// An error that a system fault caused. what() is the user-facing message; fault() is the
/// errno value or kNotRegularFile (filefault.h) behind it, 0 when none is known. Error boxes
/// give the fault's reason on a line of its own.
class FaultError : public std::runtime_error
{
public:
    FaultError(const std::string &message, int fault) : std::runtime_error(message), m_fault(fault)
    {}

    int fault() const { return m_fault; }

private:
    int m_fault;
};

/// A document file that could not be read or written. what() is the user-facing message,
/// "Cannot open file <path>" or "Cannot create file <path>".
class FileError : public FaultError
{
public:
    enum class Kind { Open, Create };

    FileError(Kind kind, std::string path, int fault = 0)
        : FaultError((kind == Kind::Open ? "Cannot open file " : "Cannot create file ") + path,
                     fault),
          m_kind(kind), m_path(std::move(path))
    {}

    Kind kind() const { return m_kind; }
    const std::string &path() const { return m_path; }

private:
    Kind m_kind;
    std::string m_path;
};

} // namespace files
