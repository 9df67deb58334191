// Blocking socket helpers for the raw test servers; every socket is on 127.0.0.1.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace lilan::test {

// Owns one socket descriptor.
class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket();
  Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Socket& operator=(Socket&& other) noexcept;

  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// A listening socket on 127.0.0.1 with a port chosen by the system.
Socket listen_on_loopback(int& port);
// Waits for a connection until one arrives or stop is set.
Socket accept_until(const Socket& listener, const std::atomic<bool>& stop);
Socket connect_to_loopback(int port);
// A port on 127.0.0.1 that nothing listens on (it was just given up), for unreachable hosts.
int unused_loopback_port();

// A port on 127.0.0.1 whose queue of waiting connections is full: a new connection's handshake
// is never answered, as with a host that drops packets, until the object goes.
class UnansweredPort {
 public:
  UnansweredPort();
  int port() const { return port_; }

 private:
  int port_ = 0;
  Socket listener_;
  Socket queued_;  // fills the queue; never accepted
};

bool send_all(const Socket& socket, std::string_view bytes);
// Reads what is available, waiting until data, the peer's end or stop; nullopt at the end.
std::optional<std::string> receive_some(const Socket& socket, const std::atomic<bool>& stop);

}  // namespace lilan::test
