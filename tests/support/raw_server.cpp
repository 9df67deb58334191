/*
 * Serves one request per connection. An acceptor thread takes connections from a loopback listener
 * and starts a thread for each, which reads the head up to the blank line, reads the body as far
 * as Content-Length says, records the request and sends the handler's reply. stop_ ends every
 * loop, and the destructor sets it, then joins the acceptor before the connection threads.
 * requests_ is shared with those threads and is touched only under mutex_.
 */
#include "support/raw_server.h"

#include <algorithm>
#include <charconv>

#include "platform/ascii_text.h"

namespace lilan::test {

namespace {

// A line matches when it starts with the name and a colon comes right after, ASCII case ignored;
// e.g. "Host: a" matches Host but "Hostname: a" does not.
bool same_name(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  return platform::ascii_iequals(line.substr(0, name.size()), name);
}

std::string_view value_of(std::string_view line) {
  // Leading spaces are dropped but trailing ones are kept.
  std::string_view value = line.substr(line.find(':') + 1);
  while (value.starts_with(' ')) value.remove_prefix(1);
  return value;
}

// Splits the head into its lines; the body length comes from Content-Length.
RawRequest parse_head(std::string_view head) {
  RawRequest request;
  // head gets back the CR LF that the search for the blank line cut off.
  request.head = std::string(head) + "\r\n";
  std::size_t start = 0;
  while (start <= head.size()) {
    // The last line has no CR LF after it, so a failed find is capped at the end; e.g. "A\r\nB"
    // gives request line A and one header line B.
    const auto end = std::min(head.find("\r\n", start), head.size());
    const std::string_view line = head.substr(start, end - start);
    if (start == 0) {
      request.request_line = line;
    } else {
      request.header_lines.emplace_back(line);
    }
    start = end + 2;
  }
  return request;
}

std::size_t content_length(const RawRequest& request) {
  const std::string value = request.header("Content-Length");
  std::size_t length = 0;
  // A missing or non-numeric value leaves the length at 0, so the body is only what arrived with
  // the head.
  std::from_chars(value.data(), value.data() + value.size(), length);
  return length;
}

}  // namespace

std::string RawRequest::header(std::string_view name) const {
  for (const std::string& line : header_lines) {
    if (same_name(line, name)) return std::string(value_of(line));
  }
  return {};
}

std::size_t RawRequest::header_count(std::string_view name) const {
  return static_cast<std::size_t>(std::ranges::count_if(
      header_lines, [name](const std::string& line) { return same_name(line, name); }));
}

RawServer::RawServer(Handler handler)
    : handler_(std::move(handler)), listener_(listen_on_loopback(port_)) {
  // port_ is declared before listener_, so it already exists when listen_on_loopback is given it.
  acceptor_ = std::thread([this] { accept_loop(); });
}

RawServer::~RawServer() {
  stop_ = true;
  // The acceptor is joined first so that connections_ stops growing before its threads are joined.
  acceptor_.join();
  for (std::thread& connection : connections_) connection.join();
}

std::string RawServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<RawRequest> RawServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void RawServer::accept_loop() {
  while (!stop_) {
    Socket connection = accept_until(listener_, stop_);
    // An invalid socket, as when the wait ends without a connection, just loops back to check
    // stop_.
    if (!connection.valid()) continue;
    // Only the acceptor touches connections_ until the destructor joins it.
    connections_.emplace_back([this, c = std::move(connection)]() mutable { serve(std::move(c)); });
  }
}

void RawServer::serve(Socket connection) {
  std::string received;
  std::size_t head_end;
  // Reads until the blank line that ends the head; if receive_some gives nothing first, the
  // request is neither recorded nor answered.
  while ((head_end = received.find("\r\n\r\n")) == std::string::npos) {
    auto more = receive_some(connection, stop_);
    if (!more) return;
    received += *more;
  }
  RawRequest request = parse_head(std::string_view(received).substr(0, head_end));
  // Bytes after the blank line already belong to the body.
  request.body = received.substr(head_end + 4);
  const std::size_t length = content_length(request);
  // A peer that closes early leaves the body short, and the request is still recorded and
  // answered; bytes beyond Content-Length that came with the last read are kept.
  while (request.body.size() < length) {
    auto more = receive_some(connection, stop_);
    if (!more) break;
    request.body += *more;
  }
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  // The handler runs outside the lock on this connection's thread, so it can be called on several
  // threads at once.
  const RawReply reply = handler_(request);
  if (reply.pace.count() > 0) {
    for (std::size_t i = 0; i < reply.bytes.size() && !stop_; ++i) {
      // One byte per send, ending at a failed send or when stop_ is set.
      if (!send_all(connection, std::string_view(reply.bytes).substr(i, 1))) break;
      std::this_thread::sleep_for(reply.pace);
    }
  } else {
    send_all(connection, reply.bytes);
  }
  if (reply.hang) {
    // Reads and discards until the peer closes or the server stops, keeping the connection open
    // meanwhile.
    while (!stop_ && receive_some(connection, stop_)) {
    }
  }
}

std::string http_reply(std::string_view status_line, std::string_view body,
                       std::string_view extra_header_lines) {
  std::string reply(status_line);
  // Content-Length is the body's size in bytes; extra_header_lines must end each of its lines with
  // CR LF.
  reply += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  reply += extra_header_lines;
  reply += "Connection: close\r\n\r\n";
  reply += body;
  return reply;
}

RawServer::Handler replying(std::string reply) {
  // The reply is moved into the lambda and copied into each RawReply it returns.
  return [reply = std::move(reply)](const RawRequest&) { return RawReply{reply}; };
}

}  // namespace lilan::test
