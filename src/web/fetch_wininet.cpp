#include "web/fetch_wininet.h"

#include "platform/out_arg.h"
#include "text/text_array.h"
#include "text/text_ops.h"
#include "web/cookie_jar.h"
#include "web/marker_texts.h"
#include "web/request_method.h"
#include "web/url_parts.h"
#include "web/wininet_steps.h"

namespace lilan {

namespace {

using namespace win32;

// A server that answers every repeat with another 301 would keep the routine busy forever.
constexpr int kMaxRepeats = 10;

GbkText choose_agent(const GbkText& headers) {
  if (text_find(headers, "User-Agent:", 1, true) == -1) {
    return GbkText(DEFAULT_USER_AGENT_WININET);
  }
  GbkText agent = text_trim(text_between(headers, "User-Agent:", "\r\n"));
  return agent.empty() ? header_value(headers) : agent;
}

bool is_https(std::string_view url) { return text_to_lower(text_left(url, 5)) == "https"; }

DWORD request_flags(std::string_view url, bool jar_given, std::int32_t no_redirect) {
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NEED_FILE;
  if (jar_given) flags |= INTERNET_FLAG_NO_COOKIES;
  if (no_redirect != 0) flags |= INTERNET_FLAG_NO_AUTO_REDIRECT;
  flags |= is_https(url) ? INTERNET_FLAG_SECURE : INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
  return flags;
}

// The bracketed IPv6 address of a URL, zone included, as url_host lowers it; empty for any
// other host. url_host ends a host at its first colon, which leaves "[fe80" of every such
// address on every link.
GbkText ipv6_address(std::string_view url) {
  const GbkText host_and_port = url_host(url, false, true);
  if (text_left(host_and_port, 1) != "[") return "";
  const std::int32_t close = text_find(host_and_port, "]");
  return close == -1 ? host_and_port : text_left(host_and_port, close);
}

// Where a URL's request goes: read by the routines that open the connection, so that a check
// on it cannot disagree with the connection made, and with an IPv6 address read whole, since
// the same address on another link is another host.
struct Origin {
  bool secure;
  GbkText host;
  std::int32_t port;
  GbkText ipv6_address;
  bool operator==(const Origin&) const = default;
};

Origin origin_of(std::string_view url) {
  return {is_https(url), url_host(url, false, false), url_port(url), ipv6_address(url)};
}

// The Location value and the Set-Cookie items of the raw headers.
void scan_headers(const GbkText& returned_headers, GbkText& location, GbkText& returned_cookies) {
  returned_cookies = "";
  const TextArray lines = text_split(returned_headers, "\r\n");
  for (std::int32_t i = 1; i <= lines.count(); ++i) {
    const GbkText& line = lines.at(i);
    if (text_find(line, "Location:") != -1) location = header_value(line);
    if (text_find(line, "Set-Cookie") != -1) {
      returned_cookies += text_concat(text_trim(text_between(line, "Set-Cookie:", ";")), "; ");
    }
  }
  returned_cookies = text_left(returned_cookies, text_length(returned_cookies) - 2);
}

ByteSet fetch_wininet_repeating(const FetchWinInetArgs& args, int repeats) {
  const OutArg<GbkText> returned_cookies(args.returned_cookies), headers(args.headers),
      location(args.location), returned_headers(args.returned_headers);
  const OutArg<ByteSet> body_bytes(args.body_bytes);
  const std::int32_t method = args.method.value_or(METHOD_GET);
  const std::string_view url = args.url;

  const char* verb = method == METHOD_POST ? "POST" : "GET";
  const GbkText agent = choose_agent(*headers);
  const DWORD flags = request_flags(url, args.cookies != nullptr, args.no_redirect.value_or(0));
  const Origin origin = origin_of(url);
  std::optional<WinInetHandles> opened =
      open_wininet_request(agent, args.proxy, origin.host, origin.port, verb, url_path(url), flags);
  if (!opened) return {};

  complete_request_headers(*headers, url, args.cookies ? *args.cookies : GbkText());
  ByteSet body = send_and_read_body(opened->request.get(), method, args.data.value_or(""), *headers,
                                    *body_bytes);
  *returned_headers = read_raw_headers(opened->request.get());
  opened.reset();

  scan_headers(*returned_headers, *location, *returned_cookies);
  if (args.cookies) merge_cookies(args.cookies, returned_cookies.get());
  if (location->empty()) *location = *returned_headers;

  if (repeats < kMaxRepeats && text_between(*returned_headers, "HTTP/1.1 ", " Moved") == "301") {
    const GbkText new_url = text_concat(*location, url_path(url));
    if (!detail::repeat_allowed(url, new_url)) return body;
    *location = "";
    FetchWinInetArgs repeat = args;
    repeat.url = new_url;
    return fetch_wininet_repeating(repeat, repeats + 1);
  }
  return body;
}

}  // namespace

namespace detail {

// WinInet keeps credentials with their origin when it follows a redirect and refuses to follow
// an HTTPS request to plain HTTP, and the repeat must not go round that: it carries this URL's
// query, which can hold a token, the header text, whose Referer names the whole URL, and the
// body. So it goes only to this URL's origin, which keeps it off plain HTTP as well.
bool repeat_allowed(std::string_view url, std::string_view new_url) {
  return origin_of(new_url) == origin_of(url);
}

}  // namespace detail

ByteSet fetch_wininet(const FetchWinInetArgs& args) { return fetch_wininet_repeating(args, 0); }

}  // namespace lilan
