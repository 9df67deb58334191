/*
 * Serves the WinHttp calls over an in-process HTTP transport. Sessions, connections and requests
 * share one handle table as shared pointers, and each child holds its parent, so a request keeps
 * its session's proxy, agent and cookie store after the session handle is closed.
 * WinHttpOpenRequest copies the session's timeouts; the option, header and credential calls then
 * fill the request, and WinHttpSendRequest builds one transport request from it and creates the
 * exchange. WinHttpReceiveResponse must succeed before the data and header queries work, and the
 * body is read from the exchange as those calls ask for it.
 */
#include "platform/win32/winhttp.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/ascii_text.h"
#include "platform/gbk_utf16.h"
#include "platform/http/http_transport.h"
#include "platform/http/percent_escape.h"
#include "platform/http/proxy_list.h"
#include "platform/http/raw_headers.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/handle_table.h"

namespace lilan::win32 {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// WinHttp's 0 means no limit.
constexpr std::chrono::milliseconds kNoLimit = std::chrono::hours(24 * 365);

// Each field defaults to kNoLimit; WinHttpSetTimeouts fills them in, and a new request starts with
// a copy of its session's.
struct Timeouts {
  std::chrono::milliseconds connect = kNoLimit;  // name resolution and connecting together
  std::chrono::milliseconds send = kNoLimit;
  std::chrono::milliseconds receive = kNoLimit;
};

// Settings of one WinHttpOpen handle; a request reads them through its connection only when it is
// sent.
struct Session {
  std::string agent;
  platform::ProxyChoice proxy;
  Timeouts timeouts;
  // WinHttp keeps cookies per session unless a request turns that off.
  std::shared_ptr<platform::CookieStore> cookies = std::make_shared<platform::CookieStore>();
};

// host keeps an IPv6 literal as given, bracketed or not; request_url adds the brackets when they
// are needed.
struct Connection {
  std::shared_ptr<Session> session;
  std::string host;  // UTF-8
  INTERNET_PORT port = 0;
};

// Everything that WinHttpSendRequest turns into one transport request; headers can change only
// until the exchange exists.
struct Request {
  std::shared_ptr<Connection> connection;
  std::string verb;
  std::string path;  // as sent: UTF-8, escaped
  bool secure = false;
  Timeouts timeouts;
  std::optional<platform::HttpCredentials> server_credentials;
  std::optional<platform::HttpCredentials> proxy_credentials;
  // WINHTTP_DISABLE_* bits; WinHttpSetOption only ever adds to them.
  DWORD disabled_features = 0;
  Lines headers;  // GBK bytes, in order
  // Sent by WinHttpSendRequest; its body streams to the reads that follow.
  std::unique_ptr<platform::HttpExchange> exchange;
  // Set by the first successful WinHttpReceiveResponse; reads and header queries fail until then.
  bool response_received = false;
  bool read_fails = false;  // the body ended badly: the next read reports it
};

// Children hold their parents, so closing a parent leaves them usable, as in WinHttp.
using Object =
    std::variant<std::shared_ptr<Session>, std::shared_ptr<Connection>, std::shared_ptr<Request>>;

// One table holds all three kinds, so every handle can be looked up as any kind, and a handle of
// the wrong kind reads as absent.
platform::HandleTable<Object>& handles() {
  static platform::HandleTable<Object> table;
  return table;
}

HINTERNET add_handle(Object object) { return handles().add(std::move(object)); }

template <typename T>
std::shared_ptr<T> find_handle(HINTERNET handle) {
  const Object* object = handles().find(handle);
  // A handle of another kind gives nullptr, so passing a request handle to WinHttpConnect fails
  // just as an unknown handle does.
  const auto* held = object ? std::get_if<std::shared_ptr<T>>(object) : nullptr;
  return held ? *held : nullptr;
}

// A null pointer reads as empty text, which the callers treat as a missing value.
std::u16string_view terminated(const char16_t* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

std::u16string_view sized(const char16_t* text, DWORD length) {
  if (!text) return {};
  // A length of all ones means the text runs to its NUL.
  return length == std::numeric_limits<DWORD>::max() ? std::u16string_view(text)
                                                     : std::u16string_view(text, length);
}

std::string to_utf8(std::u16string_view text) {
  if (text.empty()) return {};
  const auto n = static_cast<std::int32_t>(text.size());
  // The first call measures the UTF-8 size and the second writes into a string of that size; a
  // negative size gives an empty string.
  const auto size = WideCharToMultiByte(CP_UTF8, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), n, out.data(), size, nullptr, nullptr);
  return out;
}

// ---- WinHttpCrackUrl ----

struct UrlPart {
  // Offset and length within the URL being cracked, in char16_t units.
  std::size_t begin = 0;
  std::size_t length = 0;
};

void point_part(const char16_t* url, UrlPart part, const char16_t*& pointer, DWORD& length) {
  // A length field of 0 asks for no part, so the pointer and length stay as the caller set them;
  // any nonzero length gets a pointer into url and the part's real length.
  if (length == 0) return;
  pointer = url + part.begin;
  length = static_cast<DWORD>(part.length);
}

std::optional<INTERNET_PORT> parse_port(std::u16string_view digits) {
  // More than five digits fail early, so the value cannot grow past 32 bits; "65536" passes this
  // check but fails the range check below.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  std::uint32_t port = 0;
  for (const char16_t c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    port = port * 10 + (c - u'0');
  }
  if (port > 65535) return std::nullopt;
  return static_cast<INTERNET_PORT>(port);
}

// ---- Request text ----

// WinHttp sends a path's non-ASCII characters as escaped UTF-8, and so do we.
std::string escaped_path(std::u16string_view path) {
  // The path is turned into UTF-8 first, so the escaping works on UTF-8 bytes.
  return platform::percent_escape(to_utf8(path), platform::EscapeBytes::and_non_ascii);
}

// One header line under ADD | REPLACE: replaces the first of its name, or adds it; an empty
// value removes the header.
bool apply_header_line(std::vector<std::pair<std::string, std::string>>& headers,
                       std::string_view line) {
  // Only the first colon splits the line, so "Host: a:80" gives the name Host and the value a:80.
  const auto colon = line.find(':');
  // A line with no colon or with a blank name is refused, and the caller then drops the whole
  // block.
  if (colon == std::string_view::npos || platform::trim_blanks(line.substr(0, colon)).empty())
    return false;
  std::string name(platform::trim_blanks(line.substr(0, colon)));
  std::string value(platform::trim_blanks(line.substr(colon + 1)));
  // Names match without ASCII case, and only the first match is touched.
  const auto it = std::find_if(headers.begin(), headers.end(), [&](const auto& header) {
    return platform::ascii_iequals(header.first, name);
  });
  if (value.empty()) {
    if (it != headers.end()) headers.erase(it);
  } else if (it != headers.end()) {
    it->second = std::move(value);
  } else {
    headers.emplace_back(std::move(name), std::move(value));
  }
  return true;
}

std::chrono::milliseconds limit(std::int32_t ms) {
  // Any value that is not positive gives kNoLimit; WinHttpSetTimeouts has already refused values
  // below -1.
  return ms > 0 ? std::chrono::milliseconds(ms) : kNoLimit;
}

std::string request_url(const Request& request) {
  const auto& connection = *request.connection;
  const bool bare_ipv6 =
      connection.host.find(':') != std::string::npos && !connection.host.starts_with('[');
  const std::string host = bare_ipv6 ? "[" + connection.host + "]" : connection.host;
  // The port is always written out, even 80 or 443.
  return (request.secure ? "https://" : "http://") + host + ":" + std::to_string(connection.port) +
         request.path;
}

platform::HttpRequest transport_request(const Request& request, ByteSet body) {
  const auto& session = *request.connection->session;
  platform::HttpRequest out;
  out.method = request.verb;
  out.url = request_url(request);
  for (const auto& [name, value] : request.headers) out.header_lines.push_back(name + ": " + value);
  out.agent = session.agent;
  // A GET with no body sends none; POST and PUT send a body even when it is empty.
  out.send_body = !body.empty() || request.verb == "POST" || request.verb == "PUT";
  if (out.send_body) out.body = std::move(body);
  // The secure flag picks between the session's two proxy choices.
  out.proxy = request.secure ? session.proxy.https : session.proxy.http;
  out.follow_redirects = (request.disabled_features & WINHTTP_DISABLE_REDIRECTS) == 0;
  // At most 10 redirects, with never_https_to_http set for every request.
  out.max_redirects = 10;
  out.never_https_to_http = true;
  out.server_credentials = request.server_credentials;
  out.proxy_credentials = request.proxy_credentials;
  out.connect_timeout = request.timeouts.connect;
  out.send_timeout = request.timeouts.send;
  out.receive_timeout = request.timeouts.receive;
  if ((request.disabled_features & WINHTTP_DISABLE_COOKIES) == 0) {
    // The request owns both the exchange and, through its connection, the session, and the
    // exchange is declared after the connection, so the store outlives the exchange that points at
    // it.
    out.cookies = session.cookies.get();
  }
  return out;
}

}  // namespace

bool WinHttpCheckPlatform() { return true; }

bool WinHttpCrackUrl(const char16_t* url, DWORD url_length, DWORD /*flags*/,
                     URL_COMPONENTS* components) {
  // dwStructSize must match exactly.
  if (!url || !components || components->dwStructSize != sizeof(URL_COMPONENTS)) return false;
  const std::u16string_view text =
      url_length == 0 ? std::u16string_view(url) : std::u16string_view(url, url_length);
  const auto scheme_end = text.find(u"://");
  // A URL without "://" fails; only http and https are known, in any ASCII case.
  if (scheme_end == std::u16string_view::npos) return false;
  const auto scheme = text.substr(0, scheme_end);
  INTERNET_SCHEME scheme_id = 0;
  INTERNET_PORT port = 0;
  if (platform::ascii_iequals(scheme, "http")) {
    scheme_id = INTERNET_SCHEME_HTTP;
    port = INTERNET_DEFAULT_HTTP_PORT;
  } else if (platform::ascii_iequals(scheme, "https")) {
    scheme_id = INTERNET_SCHEME_HTTPS;
    port = INTERNET_DEFAULT_HTTPS_PORT;
  } else {
    return false;
  }

  // The authority runs to the path, the query or the fragment.
  const std::size_t authority_begin = scheme_end + 3;
  const std::size_t authority_end =
      std::min(text.find_first_of(u"/?#", authority_begin), text.size());
  const auto authority = text.substr(authority_begin, authority_end - authority_begin);
  // The last @ splits the credentials from the host, and only the first colon splits user from
  // password, so a:b@c@host gives user a and password b@c.
  const auto at = authority.rfind(u'@');
  UrlPart user{}, password{};
  std::size_t host_begin = authority_begin;
  if (at != std::u16string_view::npos) {
    const auto credentials = authority.substr(0, at);
    const auto colon = credentials.find(u':');
    // With no colon the whole credential is the user name, and the password stays empty.
    user = {authority_begin, std::min(colon, credentials.size())};
    if (colon != std::u16string_view::npos) {
      password = {authority_begin + colon + 1, credentials.size() - colon - 1};
    }
    host_begin = authority_begin + at + 1;
  }
  const auto host_and_port = text.substr(host_begin, authority_end - host_begin);
  // A bracketed IPv6 literal holds colons of its own.
  const auto search_from = host_and_port.starts_with(u'[') ? host_and_port.find(u']') : 0;
  // An opening bracket with no closing one fails.
  if (search_from == std::u16string_view::npos) return false;
  const auto port_colon = host_and_port.find(u':', search_from);
  // For [::1]:8080 the search starts at the closing bracket, so the host is [::1], brackets kept,
  // and the port is 8080.
  UrlPart host{host_begin, std::min(port_colon, host_and_port.size())};
  // An empty port ("http://host:") leaves the scheme's own, as WinHttp does.
  if (port_colon != std::u16string_view::npos && port_colon + 1 < host_and_port.size()) {
    const auto given = parse_port(host_and_port.substr(port_colon + 1));
    if (!given) return false;
    port = *given;
  }
  if (host.length == 0) return false;

  const std::size_t extra_begin = std::min(text.find_first_of(u"?#", authority_end), text.size());
  const UrlPart path{authority_end, extra_begin - authority_end};
  const UrlPart extra{extra_begin, text.size() - extra_begin};

  auto& c = *components;
  c.nScheme = scheme_id;
  c.nPort = port;
  // Every pointer points into the caller's url; nothing is copied or terminated.
  point_part(url, {0, scheme.size()}, c.lpszScheme, c.dwSchemeLength);
  point_part(url, host, c.lpszHostName, c.dwHostNameLength);
  point_part(url, user, c.lpszUserName, c.dwUserNameLength);
  point_part(url, password, c.lpszPassword, c.dwPasswordLength);
  point_part(url, path, c.lpszUrlPath, c.dwUrlPathLength);
  point_part(url, extra, c.lpszExtraInfo, c.dwExtraInfoLength);
  return true;
}

HINTERNET WinHttpOpen(const char16_t* agent, DWORD access_type, const char16_t* proxy_name,
                      const char16_t* /*proxy_bypass*/, DWORD /*flags*/) {
  auto session = std::make_shared<Session>();
  // The agent text is sent as GBK bytes.
  session->agent = platform::utf16_to_gbk(terminated(agent));
  // Only named-proxy and no-proxy access are accepted, and a named proxy needs a non-empty list.
  if (access_type == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
    const auto list = terminated(proxy_name);
    if (list.empty()) return 0;
    session->proxy = platform::read_proxy_list(platform::utf16_to_gbk(list));
  } else if (access_type != WINHTTP_ACCESS_TYPE_NO_PROXY) {
    return 0;
  }
  return add_handle(std::move(session));
}

HINTERNET WinHttpConnect(HINTERNET session, const char16_t* server_name, INTERNET_PORT server_port,
                         DWORD /*reserved*/) {
  // The session handle must still be open; the connection then holds the session itself.
  auto owner = find_handle<Session>(session);
  const auto host = terminated(server_name);
  if (!owner || host.empty()) return 0;
  auto connection = std::make_shared<Connection>();
  connection->session = std::move(owner);
  connection->host = to_utf8(host);
  connection->port = server_port;
  return add_handle(std::move(connection));
}

HINTERNET WinHttpOpenRequest(HINTERNET connection, const char16_t* verb,
                             const char16_t* object_name, const char16_t* /*version*/,
                             const char16_t* /*referrer*/, const char16_t* const* /*accept_types*/,
                             DWORD flags) {
  auto owner = find_handle<Connection>(connection);
  if (!owner) return 0;
  auto request = std::make_shared<Request>();
  const auto verb_text = terminated(verb);
  // A null or empty verb gives GET, and a null or empty object gives /.
  request->verb = verb_text.empty() ? "GET" : to_utf8(verb_text);
  const auto object = terminated(object_name);
  request->path = object.empty() ? "/" : escaped_path(object);
  request->secure = (flags & WINHTTP_FLAG_SECURE) != 0;
  // The timeouts are copied now, so a later WinHttpSetTimeouts on the session leaves this request
  // unchanged.
  request->timeouts = owner->session->timeouts;
  request->connection = std::move(owner);
  return add_handle(std::move(request));
}

bool WinHttpSetTimeouts(HINTERNET handle, std::int32_t resolve_timeout,
                        std::int32_t connect_timeout, std::int32_t send_timeout,
                        std::int32_t receive_timeout) {
  // -1 and 0 both mean no limit; anything lower fails with nothing changed.
  if (std::min({resolve_timeout, connect_timeout, send_timeout, receive_timeout}) < -1) {
    return false;
  }
  // Name resolution and connecting share one limit, their sum, and only when both are positive:
  // 5000 and 10000 give 15000 ms, while 0 or -1 for either gives no limit.
  const bool connect_limited = resolve_timeout > 0 && connect_timeout > 0;
  const Timeouts timeouts{
      .connect = connect_limited ? limit(resolve_timeout) + limit(connect_timeout) : kNoLimit,
      .send = limit(send_timeout),
      .receive = limit(receive_timeout)};
  // A request handle is tried first, then a session; a connection handle fails.
  if (auto request = find_handle<Request>(handle)) {
    // Set on a request, this changes only that request.
    request->timeouts = timeouts;
    return true;
  }
  if (auto session = find_handle<Session>(handle)) {
    // Set on a session, this changes only the requests opened after it.
    session->timeouts = timeouts;
    return true;
  }
  return false;
}

bool WinHttpSetCredentials(HINTERNET request, DWORD auth_targets, DWORD auth_scheme,
                           const char16_t* user_name, const char16_t* password,
                           void* /*auth_params*/) {
  auto target = find_handle<Request>(request);
  // Only Basic is accepted; a null password becomes an empty one.
  if (!target || auth_scheme != WINHTTP_AUTH_SCHEME_BASIC || !user_name) return false;
  platform::HttpCredentials credentials{.user = platform::utf16_to_gbk(user_name),
                                        .password = platform::utf16_to_gbk(terminated(password))};
  // The targets must be exactly server or exactly proxy; any other value fails and leaves both
  // credentials as they were.
  if (auth_targets == WINHTTP_AUTH_TARGET_SERVER) {
    target->server_credentials = std::move(credentials);
  } else if (auth_targets == WINHTTP_AUTH_TARGET_PROXY) {
    target->proxy_credentials = std::move(credentials);
  } else {
    return false;
  }
  return true;
}

bool WinHttpSetOption(HINTERNET handle, DWORD option, const void* buffer, DWORD buffer_length) {
  auto request = find_handle<Request>(handle);
  // Only the disable-feature option is handled, with a buffer of exactly one DWORD.
  if (!request || option != WINHTTP_OPTION_DISABLE_FEATURE || !buffer ||
      buffer_length != sizeof(DWORD)) {
    return false;
  }
  DWORD features = 0;
  std::memcpy(&features, buffer, sizeof features);
  // Any bit other than cookies and redirects fails; the accepted bits are ORed in, so a feature
  // once disabled stays disabled.
  if ((features & ~(WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS)) != 0) return false;
  request->disabled_features |= features;
  return true;
}

bool WinHttpAddRequestHeaders(HINTERNET request, const char16_t* headers, DWORD headers_length,
                              DWORD modifiers) {
  auto target = find_handle<Request>(request);
  constexpr DWORD kAddOrReplace = WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE;
  // Only ADD | REPLACE is accepted, and only before the request is sent.
  if (!target || !headers || modifiers != kAddOrReplace || target->exchange) return false;
  const std::string block = platform::utf16_to_gbk(sized(headers, headers_length));
  // The work is done on a copy, so a bad line anywhere leaves the request's headers unchanged.
  auto updated = target->headers;
  std::string_view rest = block;
  while (!rest.empty()) {
    // Lines split at CR LF; a block with no final CR LF still gives its last line, and empty lines
    // are skipped.
    const auto end = std::min(rest.find("\r\n"), rest.size());
    const auto line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 2, rest.size()));
    if (!line.empty() && !apply_header_line(updated, line)) return false;
  }
  target->headers = std::move(updated);
  return true;
}

// The request is sent and its response headers are read here; the body is read as the calls
// after it ask for it.
bool WinHttpSendRequest(HINTERNET request, const char16_t* headers, DWORD headers_length,
                        const void* optional, DWORD optional_length, DWORD /*total_length*/,
                        std::uintptr_t /*context*/) {
  auto target = find_handle<Request>(request);
  // A request is sent only once; a second send fails.
  if (!target || target->exchange) return false;
  // Headers given here take the same path as WinHttpAddRequestHeaders, so a bad block fails before
  // anything is sent.
  if (headers && headers_length != 0 &&
      !WinHttpAddRequestHeaders(request, headers, headers_length,
                                WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
    return false;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(optional);
  ByteSet body;
  // A null or zero-length optional gives an empty body.
  if (bytes && optional_length > 0) body.assign(bytes, bytes + optional_length);
  target->exchange =
      std::make_unique<platform::HttpExchange>(transport_request(*target, std::move(body)));
  // A server that was reached but gave no response fails the receive step instead.
  using platform::HttpFailure;
  const auto failure = target->exchange->failure();
  // In the listed cases the send succeeds, and WinHttpReceiveResponse then gives false unless
  // there is a response.
  return target->exchange->has_response() || failure == HttpFailure::none ||
         failure == HttpFailure::timeout || failure == HttpFailure::cut_short ||
         failure == HttpFailure::bad_reply;
}

bool WinHttpReceiveResponse(HINTERNET request, void* /*reserved*/) {
  auto target = find_handle<Request>(request);
  // A second receive fails, because response_received is set only once.
  if (!target || !target->exchange || target->response_received) return false;
  target->response_received = target->exchange->has_response();
  return target->response_received;
}

bool WinHttpQueryDataAvailable(HINTERNET request, DWORD* bytes_available) {
  auto target = find_handle<Request>(request);
  if (!target || !target->response_received) return false;
  auto& exchange = *target->exchange;
  // Capped at 1 << 30 so that the count fits a DWORD.
  DWORD available = static_cast<DWORD>(std::min<std::size_t>(exchange.available(), 1u << 30));
  if (available == 0 && exchange.failure() != platform::HttpFailure::none) {
    // WinHttp reports a broken body on the read that follows, so announce one more byte.
    target->read_fails = true;
    available = 1;
  }
  // A null bytes_available still succeeds, and read_fails is set if it is due.
  if (bytes_available) *bytes_available = available;
  return true;
}

bool WinHttpReadData(HINTERNET request, void* buffer, DWORD bytes_to_read, DWORD* bytes_read) {
  auto target = find_handle<Request>(request);
  if (!target || !target->response_received || !bytes_read) return false;
  *bytes_read = 0;
  auto& exchange = *target->exchange;
  // Once read_fails is set, every later read fails.
  if (target->read_fails ||
      (exchange.available() == 0 && exchange.failure() != platform::HttpFailure::none)) {
    return false;
  }
  // With no buffer only a zero-byte read succeeds, and it reads nothing.
  if (!buffer) return bytes_to_read == 0;
  *bytes_read = static_cast<DWORD>(
      exchange.read(std::span(static_cast<std::uint8_t*>(buffer), bytes_to_read)));
  return true;
}

bool WinHttpQueryHeaders(HINTERNET request, DWORD info_level, const char16_t* name, void* buffer,
                         DWORD* buffer_length, DWORD* /*index*/) {
  auto target = find_handle<Request>(request);
  // A named header is never looked up: any non-null name fails.
  if (!target || !target->response_received || name || !buffer_length) return false;
  if (info_level == (WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER)) {
    const auto length = platform::content_length_number(*target->exchange);
    // Fails when there is no Content-Length number or the buffer holds fewer than 4 bytes.
    if (!length || !buffer || *buffer_length < sizeof(DWORD)) return false;
    std::memcpy(buffer, &*length, sizeof(DWORD));
    *buffer_length = sizeof(DWORD);
    return true;
  }
  if (info_level != WINHTTP_QUERY_RAW_HEADERS_CRLF) return false;
  // The header bytes are read in the ANSI code page, as WinHttp does.
  const std::u16string raw = platform::gbk_to_utf16(platform::raw_headers_crlf(*target->exchange));
  // Counts the terminating NUL: 40 characters need 82 bytes.
  const DWORD needed = static_cast<DWORD>((raw.size() + 1) * sizeof(char16_t));
  // A null or short buffer gets the needed size back with false, so the caller can allocate and
  // call again.
  if (!buffer || *buffer_length < needed) {
    *buffer_length = needed;
    return false;
  }
  // The NUL is copied too, but the length reported after this leaves it out: 80 bytes in that
  // example.
  std::memcpy(buffer, raw.c_str(), needed);
  *buffer_length = needed - sizeof(char16_t);
  return true;
}

// Handle 0 fails; closing a parent removes only its own entry, and open children keep the parent's
// object alive.
bool WinHttpCloseHandle(HINTERNET handle) { return handle != 0 && handles().remove(handle); }

}  // namespace lilan::win32
