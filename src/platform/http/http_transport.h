// The one HTTP engine behind the WinInet and WinHttp stand-ins: a request either runs to its
// end in one call, or streams its body to a reader after the headers are in.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/http/body_buffer.h"
#include "platform/types.h"

namespace lilan::platform {

// Cookies kept across requests, as the Windows HTTP libraries keep them for a process.
// Shareable between requests on any thread.
class CookieStore {
 public:
  CookieStore();
  ~CookieStore();
  CookieStore(const CookieStore&) = delete;
  CookieStore& operator=(const CookieStore&) = delete;

  // The engine's own handle for this store (a CURLSH*).
  void* native_handle() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

struct HttpCredentials {
  std::string user{};
  std::string password{};
};

struct HttpRequest {
  std::string method = "GET";
  // Absolute http:// or https:// URL.
  std::string url{};
  // Sent as written, in this order; a line whose value is empty is sent with the empty value.
  // The engine adds Host, Content-Length and, when no line names one, User-Agent from `agent`;
  // it adds no Accept, Content-Type, Expect or Accept-Encoding line of its own.
  std::vector<std::string> header_lines{};
  std::string agent{};
  // Sent with Content-Length whenever `send_body` is true, even when empty; with HEAD too.
  ByteSet body{};
  bool send_body = false;
  // "host:port" of an HTTP proxy; none means a direct connection.
  std::optional<std::string> proxy{};

  bool follow_redirects = false;
  int max_redirects = 10;
  // Stops at a redirect from https to http instead of following it.
  bool never_https_to_http = false;

  std::optional<HttpCredentials> server_credentials{};
  std::optional<HttpCredentials> proxy_credentials{};

  // How long the name lookup and the TCP connection may take.
  std::chrono::milliseconds connect_timeout{60'000};
  // How long the sending, and then the receiving, may stall without a byte moving; a TLS
  // handshake, or a proxy's tunnel, counts as receiving.
  std::chrono::milliseconds send_timeout{30'000};
  std::chrono::milliseconds receive_timeout{30'000};

  // Where cookies are sent from and stored into; none sends and keeps no cookies.
  CookieStore* cookies = nullptr;
};

enum class HttpFailure {
  none,
  cannot_connect,  // no connection (refused, unknown host, connect time limit)
  timeout,         // connected, but a handshake, sending or receiving stalled beyond its limit
  cut_short,       // the connection ended before the response was complete
  tls,             // the TLS handshake or the certificate check failed
  bad_reply,       // the server answered with something the engine does not take as HTTP
  other,
};

struct HttpResult {
  HttpFailure failure = HttpFailure::none;
  // The last response's status line and header lines as received, without their line ends;
  // the status line is empty when no response arrived, or when its header block did not end.
  std::string status_line;
  std::vector<std::string> header_lines{};
  // The last response's body, as much of it as arrived.
  BodyBuffer body;

  bool has_response() const { return !status_line.empty(); }
};

// Runs the request to its end and keeps the whole body.
HttpResult perform_http_request(const HttpRequest& request);

// A request whose body is read as it arrives, holding little of it at a time: constructing
// it sends the request and waits for the final response's headers.
class HttpExchange {
 public:
  explicit HttpExchange(const HttpRequest& request);
  ~HttpExchange();
  HttpExchange(const HttpExchange&) = delete;
  HttpExchange& operator=(const HttpExchange&) = delete;

  // As in HttpResult; the failure is the one known so far.
  const std::string& status_line() const;
  const std::vector<std::string>& header_lines() const;
  bool has_response() const { return !status_line().empty(); }
  HttpFailure failure() const;

  // Waits for body bytes and tells how many are there to read now; 0 at the end of the body
  // or once the transfer has failed.
  std::size_t available();
  // Waits for body bytes and moves up to out.size() of them into out; 0 at the end of the
  // body or once the transfer has failed.
  std::size_t read(std::span<std::uint8_t> out);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lilan::platform
