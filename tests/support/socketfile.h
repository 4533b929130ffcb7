#pragma once

#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

/// A local socket bound at `path` while the object lives: a file of the socket kind, which no
/// program may open as a document. bound() is false when it could not be made.
class SocketFile
{
public:
    explicit SocketFile(const std::string &path) : m_fd(socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        m_bound = m_fd >= 0 &&
                  bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    ~SocketFile()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    SocketFile(const SocketFile &) = delete;
    SocketFile &operator=(const SocketFile &) = delete;

    bool bound() const { return m_bound; }

private:
    int m_fd;
    bool m_bound = false;
};

} // namespace testsupport
