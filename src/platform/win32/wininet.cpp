/*
 * Implements the WinInet entry points over the shared HTTP engine. InternetOpenA, InternetConnectA
 * and HttpOpenRequestA each add a record to one process-wide handle table, and each child record
 * holds a copy of its parent's record rather than its handle, so closing a parent leaves its
 * children usable. HttpSendRequestA builds an HttpRequest from the request record, the caller's
 * header text and body, and keeps the resulting exchange on the request record. InternetReadFile
 * and HttpQueryInfoA only read from that stored exchange. Calls must come in the order open,
 * connect, open request, send, then read or query.
 */
#include "platform/win32/wininet.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/config.h"
#include "platform/http/http_transport.h"
#include "platform/http/proxy_list.h"
#include "platform/http/raw_headers.h"
#include "platform/win32/handle_table.h"

namespace lilan::win32 {

namespace {

using platform::HttpExchange;
using platform::HttpFailure;
using platform::HttpRequest;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;
// Passed as max_redirects on every request; it matters only while NO_AUTO_REDIRECT is absent.
constexpr int kMaxRedirects = 10;

// An empty proxy means requests of that scheme go direct; agent is empty when the caller passed
// null.
struct Session {
  std::string agent;
  std::optional<std::string> http_proxy;
  std::optional<std::string> https_proxy;
};

// Credentials are present only when a non-empty user name was given.
struct Connection {
  Session session;
  std::string host;
  INTERNET_PORT port = 0;
  std::optional<platform::HttpCredentials> credentials;
};

// exchange stays null until the first send and is replaced on each later send.
struct Request {
  Connection connection;
  std::string verb;
  std::string object_name;
  std::vector<std::string> extra_header_lines;  // from the referrer and accept types
  DWORD flags = 0;
  std::unique_ptr<HttpExchange> exchange;
};

using Handle = std::variant<Session, Connection, Request>;

// A function-local static, so the table is created on first use and shared by every handle kind.
platform::HandleTable<Handle>& handles() {
  static platform::HandleTable<Handle> table;
  return table;
}

// WinInet keeps one cookie store for the whole process.
platform::CookieStore& process_cookies() {
  static platform::CookieStore store;
  return store;
}

// Yields null both for an unknown handle and for a handle of another kind, so a Session handle
// passed to HttpOpenRequestA fails like a bad one.
template <typename T>
T* find(HINTERNET handle) {
  Handle* found = handles().find(handle);
  return found == nullptr ? nullptr : std::get_if<T>(found);
}

std::string text_or_empty(const char* text) { return text == nullptr ? std::string() : text; }

// WinInet sends each CR LF separated line of the header text; empty lines carry nothing.
std::vector<std::string> header_lines_of(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    // A last line without CR LF ends at the text's end. For "A: 1\r\n\r\nB": "A: 1" is kept, the
    // empty piece is skipped, and "B" is kept; the min in the next step stops removal at the end.
    const auto end = std::min(text.find("\r\n"), text.size());
    if (end > 0) lines.emplace_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 2, text.size()));
  }
  return lines;
}

// A server name holding a byte that ends or splits a URL's host part names no host that a
// name service knows; put into a URL, it would make the engine reach another host or port.
bool resolvable_name(std::string_view name) {
  // ':' is let through because url_of brackets any host holding it as an IPv6 literal.
  return std::ranges::none_of(name, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F ||
           std::string_view("/?#@\\[]%").find(c) != std::string_view::npos;
  });
}

std::string url_of(const Request& request, bool secure) {
  const Connection& connection = request.connection;
  // Port 0 takes the scheme's default, chosen by the same secure flag as the URL scheme.
  const INTERNET_PORT port = connection.port != 0 ? connection.port
                             : secure             ? INTERNET_DEFAULT_HTTPS_PORT
                                                  : INTERNET_DEFAULT_HTTP_PORT;
  const bool ipv6 = connection.host.find(':') != std::string::npos;
  std::string url = secure ? "https://" : "http://";
  url += ipv6 ? "[" + connection.host + "]" : connection.host;
  url += ':';
  url += std::to_string(port);
  if (!request.object_name.starts_with('/')) url += '/';
  return url + request.object_name;
}

// Timeouts come from the platform configuration, not from the handle; the proxy is picked by
// scheme; no proxy credentials are ever passed. Redirects from https to http are refused unless
// IGNORE_REDIRECT_TO_HTTP is set.
HttpRequest http_request_of(const Request& request, std::string_view header_text,
                            std::span<const std::uint8_t> body) {
  const bool secure = (request.flags & INTERNET_FLAG_SECURE) != 0;
  const platform::PlatformConfig& config = platform::platform_config();
  HttpRequest http{
      .method = request.verb,
      .url = url_of(request, secure),
      .header_lines = header_lines_of(header_text),
      .agent = request.connection.session.agent,
      .body = ByteSet(body.begin(), body.end()),
      // WinInet announces a POST's length even when it carries nothing.
      .send_body = !body.empty() || request.verb == "POST",
      .proxy =
          secure ? request.connection.session.https_proxy : request.connection.session.http_proxy,
      .follow_redirects = (request.flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0,
      .max_redirects = kMaxRedirects,
      .never_https_to_http = (request.flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP) == 0,
      .server_credentials = request.connection.credentials,
      .proxy_credentials = std::nullopt,
      .connect_timeout = config.wininet_connect_timeout,
      .send_timeout = config.wininet_send_timeout,
      .receive_timeout = config.wininet_receive_timeout,
      .cookies = (request.flags & INTERNET_FLAG_NO_COOKIES) != 0 ? nullptr : &process_cookies(),
  };
  // Referrer and Accept lines go after the caller's own header lines.
  http.header_lines.insert(http.header_lines.end(), request.extra_header_lines.begin(),
                           request.extra_header_lines.end());
  return http;
}

}  // namespace

// PRECONFIG is treated like DIRECT; any other unknown access type yields handle 0. proxy_bypass
// and flags are not used.
HINTERNET InternetOpenA(const char* agent, DWORD access_type, const char* proxy,
                        const char* /*proxy_bypass*/, DWORD /*flags*/) {
  Session session{.agent = text_or_empty(agent), .http_proxy = {}, .https_proxy = {}};
  switch (access_type) {
    case INTERNET_OPEN_TYPE_PRECONFIG:
    case INTERNET_OPEN_TYPE_DIRECT:
      break;
    case INTERNET_OPEN_TYPE_PROXY: {
      // The list splits into one optional proxy per scheme, so an entry naming only http leaves
      // https direct.
      auto [http, https] = platform::read_proxy_list(text_or_empty(proxy));
      session.http_proxy = std::move(http);
      session.https_proxy = std::move(https);
      break;
    }
    default:
      return 0;
  }
  return handles().add(std::move(session));
}

HINTERNET InternetConnectA(HINTERNET internet, const char* server_name, INTERNET_PORT port,
                           const char* user_name, const char* password, DWORD service,
                           DWORD /*flags*/, std::uintptr_t /*context*/) {
  const Session* session = find<Session>(internet);
  if (session == nullptr || service != INTERNET_SERVICE_HTTP || server_name == nullptr ||
      *server_name == '\0') {
    return 0;
  }
  // The session is copied by value, so later changes to or closing of the session handle do not
  // reach this connection.
  Connection connection{.session = *session, .host = server_name, .port = port, .credentials = {}};
  if (user_name != nullptr && *user_name != '\0') {
    // A null password becomes empty, so a user name alone still yields Basic credentials.
    connection.credentials = platform::HttpCredentials{user_name, text_or_empty(password)};
  }
  return handles().add(std::move(connection));
}

HINTERNET HttpOpenRequestA(HINTERNET connect, const char* verb, const char* object_name,
                           const char* /*version*/, const char* referrer, const char** accept_types,
                           DWORD flags, std::uintptr_t /*context*/) {
  const Connection* connection = find<Connection>(connect);
  if (connection == nullptr) return 0;
  // Null or empty verb and object name fall back to GET and "/".
  Request request{.connection = *connection,
                  .verb = verb != nullptr && *verb != '\0' ? verb : "GET",
                  .object_name = object_name != nullptr && *object_name != '\0' ? object_name : "/",
                  .extra_header_lines = {},
                  .flags = flags,
                  .exchange = nullptr};
  if (referrer != nullptr && *referrer != '\0') {
    request.extra_header_lines.push_back(std::string("Referer: ") + referrer);
  }
  // A list whose first entry is null adds no Accept line.
  if (accept_types != nullptr && *accept_types != nullptr) {
    std::string accept = "Accept: ";
    for (const char** type = accept_types; *type != nullptr; ++type) {
      accept += (type == accept_types ? "" : ", ") + std::string(*type);
    }
    request.extra_header_lines.push_back(std::move(accept));
  }
  return handles().add(std::move(request));
}

BOOL HttpSendRequestA(HINTERNET request_handle, const char* headers, DWORD headers_length,
                      const void* optional, DWORD optional_length) {
  Request* request = find<Request>(request_handle);
  if (request == nullptr) return FALSE;
  std::string_view header_text;
  if (headers != nullptr) {
    // (DWORD)-1 reads up to the NUL; any other length is taken as the exact byte count.
    header_text = headers_length == static_cast<DWORD>(-1)
                      ? std::string_view(headers)
                      : std::string_view(headers, headers_length);
  }
  request->exchange.reset();  // a request sent again lets go of its previous answer first
  // The name is looked up when the request is sent, so that is where an unknown one fails.
  if (!resolvable_name(request->connection.host)) return FALSE;
  std::span<const std::uint8_t> body;
  // A null body pointer leaves the body empty whatever optional_length says.
  if (optional != nullptr) body = {static_cast<const std::uint8_t*>(optional), optional_length};
  // The exchange is stored even when no response came, so later reads and queries see has_response
  // false and fail.
  request->exchange = std::make_unique<HttpExchange>(http_request_of(*request, header_text, body));
  return request->exchange->has_response() ? TRUE : FALSE;
}

BOOL InternetReadFile(HINTERNET file, void* buffer, DWORD bytes_to_read, DWORD* bytes_read) {
  // Zeroed first so that every failing path still reports zero bytes read.
  if (bytes_read != nullptr) *bytes_read = 0;
  Request* request = find<Request>(file);
  if (request == nullptr || !request->exchange || bytes_read == nullptr) return FALSE;
  HttpExchange& exchange = *request->exchange;
  if (!exchange.has_response()) return FALSE;
  // A null buffer reads nothing, which with a nonzero request behaves like the end of the body.
  const std::size_t n =
      buffer == nullptr ? 0 : exchange.read({static_cast<std::uint8_t*>(buffer), bytes_to_read});
  *bytes_read = static_cast<DWORD>(n);
  // What arrived is handed out first; a failed transfer shows once it is used up.
  return n == 0 && bytes_to_read > 0 && exchange.failure() != HttpFailure::none ? FALSE : TRUE;
}

// index is not used; both supported levels describe the final response.
BOOL HttpQueryInfoA(HINTERNET request_handle, DWORD info_level, void* buffer, DWORD* buffer_length,
                    DWORD* /*index*/) {
  const Request* request = find<Request>(request_handle);
  if (request == nullptr || buffer_length == nullptr || !request->exchange ||
      !request->exchange->has_response()) {
    return FALSE;
  }
  // Only this exact combination is accepted; HTTP_QUERY_CONTENT_LENGTH without the number flag
  // falls through and fails.
  if (info_level == (HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER)) {
    const auto length = platform::content_length_number(*request->exchange);
    if (!length || buffer == nullptr || *buffer_length < sizeof(DWORD)) return FALSE;
    std::memcpy(buffer, &*length, sizeof(DWORD));
    *buffer_length = sizeof(DWORD);
    return TRUE;
  }
  if (info_level != HTTP_QUERY_RAW_HEADERS_CRLF) return FALSE;
  const std::string text = platform::raw_headers_crlf(*request->exchange);
  // The needed size counts the NUL: 40 bytes of header text need 41, and on success all 41 are
  // copied while *buffer_length becomes 40.
  if (buffer == nullptr || *buffer_length < text.size() + 1) {
    *buffer_length = static_cast<DWORD>(text.size() + 1);
    return FALSE;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  *buffer_length = static_cast<DWORD>(text.size());
  return TRUE;
}

// Only this handle's record goes; children hold their own copies and stay usable.
BOOL InternetCloseHandle(HINTERNET internet) { return handles().remove(internet) ? TRUE : FALSE; }

}  // namespace lilan::win32
