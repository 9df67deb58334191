// An HTTP server on 127.0.0.1 that answers with bytes a test writes by hand, for what a
// library server will not send: oversized headers, a body cut off, a reply that never comes,
// odd status lines. Each connection carries one request and is closed after the reply.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/socket_io.h"

namespace lilan::test {

struct RawRequest {
  std::string request_line;               // as received, e.g. "GET /a?b HTTP/1.1"
  std::vector<std::string> header_lines;  // in the order received, without line ends
  std::string head;                       // request line and header lines, each ended by CR LF
  std::string body;                       // as many bytes as Content-Length announced

  // The value after the first header line of that name (ASCII case ignored); "" when none.
  std::string header(std::string_view name) const;
  std::size_t header_count(std::string_view name) const;
};

struct RawReply {
  std::string bytes{};
  // When set, the bytes go out one at a time with this pause after each, as from a slow peer.
  std::chrono::milliseconds pace{0};
  // Keeps the connection open after the bytes, sending nothing more until the server stops.
  bool hang = false;
};

class RawServer {
 public:
  using Handler = std::function<RawReply(const RawRequest&)>;

  explicit RawServer(Handler handler);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by the path.
  std::string url(std::string_view path = "/") const;
  std::vector<RawRequest> requests() const;

 private:
  void accept_loop();
  void serve(Socket connection);

  Handler handler_;
  int port_ = 0;
  Socket listener_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<RawRequest> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

// A handler that answers every request with the same bytes.
RawServer::Handler replying(std::string reply);

// A whole HTTP/1.1 reply with Content-Length, for handlers that need nothing unusual.
std::string http_reply(std::string_view status_line, std::string_view body,
                       std::string_view extra_header_lines = "");

}  // namespace lilan::test
