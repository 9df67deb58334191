/*
 * Loopback TCP helpers for test servers, built on POSIX sockets. Socket owns one descriptor and
 * closes it when destroyed or when another is moved into it. The free functions create, listen,
 * accept, connect, send and receive on 127.0.0.1. Calls that wait poll in 50 ms slices, so a stop
 * flag set by another thread ends them within about that time. Failures come back as an invalid
 * Socket, false or nullopt, not as exceptions.
 */
#include "support/socket_io.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace lilan::test {

namespace {
constexpr int kPollMs = 50;  // how often waiting sockets look at the stop flag

// Returns true as soon as poll reports the descriptor ready, which includes error and hang-up
// conditions. Returns false when stop is set or poll fails with anything but EINTR.
bool wait_readable(const Socket& socket, const std::atomic<bool>& stop) {
  while (!stop) {
    pollfd entry{.fd = socket.fd(), .events = POLLIN, .revents = 0};
    const int ready = ::poll(&entry, 1, kPollMs);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
  return false;
}

// Port 0 asks the system to choose a free port at bind time.
sockaddr_in loopback_address(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}
}  // namespace

Socket::~Socket() {
  if (fd_ >= 0) ::close(fd_);
}

// The self check keeps a move into itself from closing the descriptor it holds.
Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Socket listen_on_loopback(int& port) {
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const int on = 1;
  ::setsockopt(socket.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address = loopback_address(0);
  if (::bind(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket.fd(), 16) != 0) {
    // The half-built socket closes as it goes out of scope, and port keeps whatever value the
    // caller gave it.
    return Socket();
  }
  socklen_t length = sizeof address;
  ::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &length);
  // Read back through getsockname, because bind chose the port.
  port = ntohs(address.sin_port);
  return socket;
}

Socket accept_until(const Socket& listener, const std::atomic<bool>& stop) {
  if (!wait_readable(listener, stop)) return Socket();
  // accept4 returns -1 on failure, which makes an invalid Socket.
  return Socket(::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC));
}

Socket connect_to_loopback(int port) {
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_in address = loopback_address(port);
  if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return Socket();
  }
  return socket;
}

// Returns 0 when listen_on_loopback fails, since port keeps its start value then.
int unused_loopback_port() {
  int port = 0;
  listen_on_loopback(port);  // closed again at once
  return port;
}

UnansweredPort::UnansweredPort() {
  listener_ = Socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address = loopback_address(0);
  // A backlog of 0 queues one connection; the system drops the handshakes after it.
  if (::bind(listener_.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_.fd(), 0) != 0) {
    // Returns early with port_ still 0 and queued_ invalid when bind or listen fails.
    return;
  }
  socklen_t length = sizeof address;
  ::getsockname(listener_.fd(), reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // On loopback this connect completes once the handshake is queued, with nothing accepting it, so
  // it takes the one place the backlog of 0 gives.
  queued_ = connect_to_loopback(port_);
}

bool send_all(const Socket& socket, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error instead of a SIGPIPE that
    // would end the test process.
    const ssize_t sent = ::send(socket.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    // A send of zero bytes, or a failure other than EINTR, gives up; a partial send loops on with
    // the rest.
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::optional<std::string> receive_some(const Socket& socket, const std::atomic<bool>& stop) {
  if (!wait_readable(socket, stop)) return std::nullopt;
  // One call reads at most 64 KiB; anything more waits for the next call.
  std::array<char, 64 * 1024> buffer;
  ssize_t got;
  do {
    got = ::recv(socket.fd(), buffer.data(), buffer.size(), 0);
  } while (got < 0 && errno == EINTR);
  // A result of 0 means the peer closed its end; that and a failed recv both give nullopt.
  if (got <= 0) return std::nullopt;
  return std::string(buffer.data(), static_cast<std::size_t>(got));
}

}  // namespace lilan::test
