#pragma once
// A port on 127.0.0.1 that is bound but not listening, for as long as the
// object lives: a connection to it is refused at once, before any byte of a
// request is written. Port() is 0 when the socket could not be bound.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class ClosedPort {
 public:
  ClosedPort() {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      m_port = ntohs(address.sin_port);
    }
  }
  ~ClosedPort() {
    if (m_fd >= 0) {
      close(m_fd);
    }
  }
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;

  int Port() const { return m_port; }

 private:
  int m_fd = -1;
  int m_port = 0;
};
