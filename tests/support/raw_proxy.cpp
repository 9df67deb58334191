#include "support/raw_proxy.h"

#include <atomic>
#include <charconv>

namespace lilan::test {

namespace {

constexpr std::string_view kOrigin = "http://127.0.0.1:";

std::string bad_gateway() { return http_reply("HTTP/1.1 502 Bad Gateway", ""); }

// Sends the request on in origin form with Connection: close, and relays the whole answer.
RawReply forward(const RawRequest& request) {
  const auto target_start = request.request_line.find(' ') + 1;
  const auto target_end = request.request_line.find(' ', target_start);
  const std::string_view target =
      std::string_view(request.request_line).substr(target_start, target_end - target_start);
  if (!target.starts_with(kOrigin)) return {bad_gateway()};
  const std::string_view rest = target.substr(kOrigin.size());
  int port = 0;
  const auto [port_end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), port);
  if (error != std::errc()) return {bad_gateway()};
  std::string path(port_end, rest.data() + rest.size());
  if (path.empty()) path.push_back('/');

  std::string upstream_request = request.request_line.substr(0, target_start) + path +
                                 request.request_line.substr(target_end) + "\r\n";
  for (const std::string& line : request.header_lines) {
    // Proxy headers belong to this hop only, and Connection is replaced so that the origin closes
    // after answering.
    if (line.starts_with("Proxy-") || line.starts_with("Connection:")) continue;
    upstream_request += line + "\r\n";
  }
  upstream_request += "Connection: close\r\n\r\n" + request.body;

  const Socket upstream = connect_to_loopback(port);
  if (!upstream.valid() || !send_all(upstream, upstream_request)) return {bad_gateway()};
  const std::atomic<bool> never_stop{false};
  std::string answer;
  while (auto more = receive_some(upstream, never_stop)) answer += *more;
  return {answer};
}

}  // namespace

RawProxy::RawProxy() : server_(&forward) {}

std::string RawProxy::address() const { return "127.0.0.1:" + std::to_string(port()); }

}  // namespace lilan::test
