/*
 * Sends one request through WinHttp and returns its body as text. open_and_send cracks the URL and
 * fills WinHttpHandles with session, connection and request handles. It then sets timeouts and
 * credentials, turns off WinHttp's own cookies and, on request, its redirects, adds the header
 * block and sends. The first step that fails returns its numbered text, which fetch_winhttp stores
 * in status_text before returning "". After a send, read_body collects the bytes, then
 * query_raw_headers, status_of and scan_header_lines fill the headers, status, cookies and
 * Location. Last, the bytes become text, re-decoded in the charset the page declares.
 */
#include "web/fetch_winhttp.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "platform/buffer_growth.h"
#include "platform/events.h"
#include "platform/out_arg.h"
#include "platform/win32/internet_handle.h"
#include "platform/win32/winhttp.h"
#include "script/regex_matcher.h"
#include "text/byte_set_ops.h"
#include "text/text_array.h"
#include "text/text_ops.h"
#include "text/value_conversion.h"
#include "web/code_page_winhttp.h"
#include "web/cookie_jar_winhttp.h"
#include "web/declared_charset.h"
#include "web/marker_texts_winhttp.h"

namespace lilan {
namespace {

using namespace win32;

// WinHttp takes its texts as UTF-16; the converted bytes are copied out as units.
std::u16string to_utf16(const GbkText& text) {
  const ByteSet bytes = text_to_utf16_bytes(text);
  // Halving drops an odd trailing byte; a final NUL unit is removed so that size() counts only the
  // text handed to WinHttp.
  std::u16string units(bytes.size() / 2, u'\0');
  if (units.empty()) return units;
  std::memcpy(units.data(), bytes.data(), units.size() * 2);
  if (units.back() == u'\0') units.pop_back();
  return units;
}

// WinHttp gives component lengths in UTF-16 units, so the byte count is twice the length.
GbkText part_text(const char16_t* part, DWORD length) {
  return utf16_bytes_to_text(
      bytes_from_memory(part, static_cast<std::int32_t>(length * sizeof(char16_t))));
}

struct CrackedUrl {
  GbkText host;
  INTERNET_PORT port = 0;
  bool secure = false;
  std::u16string request_path;
};

bool crack_url(const GbkText& url, CrackedUrl* out) {
  const std::u16string wide = to_utf16(url);
  URL_COMPONENTS parts;
  parts.dwStructSize = sizeof parts;
  // A nonzero length asks WinHttpCrackUrl for that component; the pointers it returns refer into
  // `wide`, so every part is copied out before `wide` goes away.
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) return false;
  out->host = part_text(parts.lpszHostName, parts.dwHostNameLength);
  out->port = parts.nPort;
  // Only https counts as secure; every other scheme is sent without WINHTTP_FLAG_SECURE.
  out->secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  // An empty path drops the query too.
  if (static_cast<std::int32_t>(parts.dwUrlPathLength) < 1) {
    out->request_path = u"/";
  } else {
    // The path and its query go out as one text, e.g. "/a/b" and "?q=1" give "/a/b?q=1".
    out->request_path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    out->request_path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  }
  return true;
}

// Any method number other than the three named ones is sent as GET.
const char16_t* verb_for(std::int32_t method) {
  switch (method) {
    case METHOD_POST:
      return u"POST";
    case METHOD_HEAD:
      return u"HEAD";
    case METHOD_PUT:
      return u"PUT";
    default:
      return u"GET";
  }
}

struct DefaultHeaderLine {
  std::string_view test;
  bool ignore_case;
  std::string_view line;
};

// Each entry is appended only when its test text is absent from the block. Content-Type alone is
// matched with case and without the trailing space.
constexpr DefaultHeaderLine kDefaultHeaderLines[] = {
    {"User-Agent: ", true, DEFAULT_USER_AGENT_WINHTTP},
    {"Accept: ", true, "Accept: text/html, application/xhtml+xml, */*\r\n"},
    {"Accept-Encoding: ", true, "Accept-Encoding: gbk, GB2312\r\n"},
    {"Accept-Language: ", true, "Accept-Language: zh-cn\r\n"},
    {"Content-Type:", false, "Content-Type: application/x-www-form-urlencoded\r\n"},
    {"Cache-Control: ", true, "Cache-Control: no-cache\r\n"},
};

// The caller's lines, then each default line whose test text occurs nowhere yet.
GbkText header_block(const GbkText& headers, const GbkText& cookies) {
  // The caller's headers get a line end so the first default starts a line of its own. text_find
  // gives a value below 1 when the test is absent.
  GbkText block = headers.empty() ? GbkText() : text_concat(headers, "\r\n");
  for (const auto& entry : kDefaultHeaderLines) {
    if (text_find(block, entry.test, 1, entry.ignore_case) < 1) block += entry.line;
  }
  // A Cookie line the caller wrote takes precedence, and then the jar is not sent at all.
  if (text_find(block, "Cookie: ", 1, true) < 1 && !cookies.empty()) {
    // A line break inside the jar would end the Cookie line and start one of the jar's making.
    block +=
        text_concat("Cookie: ", text_replace(text_replace(cookies, "\r", ""), "\n", ""), "\r\n");
  }
  return block;
}

// Opens, configures and sends the request and waits for its response. A failure text, or
// empty on success.
std::string_view open_and_send(const FetchWinHttpArgs& args, WinHttpHandles& h) {
  if (!WinHttpCheckPlatform()) return FETCH_ERROR_NO_WINHTTP;
  CrackedUrl url;
  if (!crack_url(args.url, &url)) return FETCH_ERROR_BAD_URL;

  const GbkText proxy = args.proxy.value_or("");
  // For plain http the proxy is named as "http=" plus the proxy, so WinHttp uses it for the http
  // scheme; for https the bare name is passed.
  const GbkText proxy_name =
      proxy.empty() ? GbkText() : (url.secure ? proxy : text_concat("http=", proxy));
  const DWORD access =
      proxy.empty() ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY;
  // No agent is passed here; the User-Agent travels in the header block instead.
  h.session.reset(WinHttpOpen(nullptr, access, to_utf16(proxy_name).c_str(), nullptr, 0));
  if (h.session.get() == 0) return FETCH_ERROR_OPEN;
  h.connection.reset(WinHttpConnect(h.session.get(), to_utf16(url.host).c_str(), url.port, 0));
  if (h.connection.get() == 0) return FETCH_ERROR_CONNECTION;
  h.request.reset(WinHttpOpenRequest(h.connection.get(), verb_for(args.method.value_or(METHOD_GET)),
                                     url.request_path.c_str(), nullptr, nullptr, nullptr,
                                     url.secure ? WINHTTP_FLAG_SECURE : 0));
  if (h.request.get() == 0) return FETCH_ERROR_REQUEST;

  // Beyond 24 days the milliseconds would overflow; such a limit is the longest one instead.
  const std::int64_t seconds = args.timeout_seconds.value_or(0);
  // For example, 86400 seconds gives 86,400,000 ms, while 3,000,000 seconds would give 3e9 and is
  // clamped to 2,147,483,647. Zero or a negative count means the 30,000 ms default. The same value
  // is used for all four timeouts.
  const auto t = seconds > 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(
                                   seconds * 1000, std::numeric_limits<std::int32_t>::max()))
                             : FETCH_DEFAULT_TIMEOUT_MS;
  if (!WinHttpSetTimeouts(h.request.get(), t, t, t, t)) return FETCH_ERROR_TIMEOUTS;

  const auto set_credentials = [&](DWORD target, const OptionalArg<GbkText>& user,
                                   const OptionalArg<GbkText>& password) {
    const GbkText u = user.value_or(""), p = password.value_or("");
    // Credentials are set only when both user and password are non-empty; a missing one counts as
    // success, not as a failure.
    return u.empty() || p.empty() ||
           WinHttpSetCredentials(h.request.get(), target, WINHTTP_AUTH_SCHEME_BASIC,
                                 to_utf16(u).c_str(), to_utf16(p).c_str(), nullptr);
  };
  // A server failure and a proxy failure report the same text.
  if (!set_credentials(WINHTTP_AUTH_TARGET_SERVER, args.user, args.password) ||
      !set_credentials(WINHTTP_AUTH_TARGET_PROXY, args.proxy_user, args.proxy_password)) {
    return FETCH_ERROR_CREDENTIALS;
  }
  const DWORD no_cookies = WINHTTP_DISABLE_COOKIES;
  // With WinHttp's cookie handling off, cookies travel only in the header block and come back only
  // through the scanned Set-Cookie lines. The 4 is the size of the DWORD.
  if (!WinHttpSetOption(h.request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_cookies, 4)) {
    return FETCH_ERROR_COOKIE_OPTION;
  }
  const DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
  // Without no_redirect, WinHttp follows redirects itself.
  if (args.no_redirect.value_or(0) != 0 &&
      !WinHttpSetOption(h.request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects, 4)) {
    return FETCH_ERROR_REDIRECT_OPTION;
  }

  const GbkText jar = args.cookies ? *args.cookies : GbkText();
  const std::u16string block = to_utf16(header_block(args.headers.value_or(""), jar));
  if (!WinHttpAddRequestHeaders(h.request.get(), block.c_str(), static_cast<DWORD>(block.size()),
                                WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
    return FETCH_ERROR_HEADERS;
  }
  const ByteSet body = value_to_bytes(args.data.value_or(""));
  const auto length = static_cast<DWORD>(body.size());
  // An empty body is sent as a null pointer with length 0; the total length equals this one, so
  // the whole body goes out in this call.
  if (!WinHttpSendRequest(h.request.get(), nullptr, 0, body.empty() ? nullptr : body.data(), length,
                          length, 0)) {
    return FETCH_ERROR_SEND;
  }
  if (!WinHttpReceiveResponse(h.request.get(), nullptr)) return FETCH_ERROR_NO_RESPONSE;
  return {};
}

// The body: every chunk WinHttp offers, appended.
ByteSet read_body(HINTERNET request, GbkText& status_text) {
  // The size the server announces lets the body be laid out once rather than grown by copies.
  DWORD announced = 0;
  DWORD announced_size = sizeof announced;
  // Without a numeric Content-Length the query fails and the hint is 0.
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                           nullptr, &announced, &announced_size, nullptr)) {
    announced = 0;
  }
  ByteSet received;
  for (;;) {
    DWORD available = 0;
    // A failed availability query ends the loop like the end of the body, with no status text,
    // unlike a failed read.
    if (!WinHttpQueryDataAvailable(request, &available) ||
        static_cast<std::int32_t>(available) < 1) {
      break;
    }
    // The zeroed buffer for the read is the body's own tail, so the bytes land where they
    // are kept and only the first `got` of them stay.
    platform::reserve_for_append(received, available, announced);
    const std::size_t held = received.size();
    received.resize(held + available);
    DWORD got = 0;
    const bool read = WinHttpReadData(request, received.data() + held, available, &got);
    // For example, held 100, available 50 and got 30 leave 130 bytes. A failed read keeps none of
    // the new bytes.
    received.resize(held + (read ? std::min<DWORD>(got, available) : 0));
    if (!read) {
      // A later successful header query replaces this text with the status.
      status_text = FETCH_ERROR_READ;
      break;
    }
  }
  return received;
}

// The raw response headers: the size query, then the headers; false when the second call fails.
bool query_raw_headers(HINTERNET request, GbkText* raw) {
  DWORD size = 0, index = 0;
  ByteSet none = zero_bytes(0);
  // This call has no room and fails; its only purpose is the byte size it writes into `size` for
  // the real buffer.
  WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, none.data(), &size, &index);
  ByteSet buffer = zero_bytes(static_cast<std::int32_t>(size));
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, buffer.data(), &size,
                           &index)) {
    return false;
  }
  *raw = utf16_bytes_to_text(buffer);
  return true;
}

// The status text: the status line after its first nine bytes, without the line end.
GbkText status_of(const GbkText& raw) {
  // Positions are 1-based and "HTTP/1.1 " fills 1 to 9. For "HTTP/1.1 200 OK\r\n", p is 16 and the
  // result is the six characters "200 OK"; p of 10 means an empty status.
  const std::int32_t p = text_find(raw, "\r\n", 10);
  return p == -1 || p == 10 ? GbkText() : text_mid(raw, 10, p - 10);
}

// The cookie items and the Location value, with events let through after each line.
GbkText scan_header_lines(const GbkText& headers, GbkText& location) {
  GbkText cookie_list;
  const TextArray lines = text_split(headers, "\r\n");
  // TextArray indexes from 1.
  for (std::int32_t i = 1; i <= lines.count(); ++i) {
    const GbkText& line = lines.at(i);
    if (text_find(line, "Set-Cookie") > 0) {
      // With a ';' only the name=value part is kept: "Set-Cookie: a=1; path=/" adds "a=1; ".
      // Without one, the line minus the marker is kept.
      const GbkText item = text_find(line, ";") > 0
                               ? text_between_winhttp(line, "Set-Cookie:", ";")
                               : text_replace(line, "Set-Cookie:", "", {}, false);
      cookie_list += text_concat(text_trim(item), "; ");
    }
    if (text_compare_multibyte(text_left(line, 10), "Location: ", false) == 0) {
      // For "Location: /x" the length is 12, so the value is the two characters from position 11,
      // "/x".
      location = text_mid(line, 11, text_length(line) - 10);
    }
    platform::process_events();
  }
  return cookie_list;
}

}  // namespace

GbkText fetch_winhttp(const FetchWinHttpArgs& args) {
  // An omitted out-parameter is written to a local copy, so every later write is unconditional.
  const OutArg<GbkText> status_text(args.status_text), returned_headers(args.returned_headers),
      returned_cookies(args.returned_cookies), location(args.location);
  const OutArg<ByteSet> response_bytes(args.response_bytes);

  // The matcher is prepared here and used only by decode_declared_charset.
  RegexMatcher matcher;
  matcher.init();
  WinHttpHandles handles;

  if (const auto failure = open_and_send(args, handles); !failure.empty()) {
    *status_text = failure;
    // These failures return without letting events through; every other failure lets them through
    // first.
    const bool quiet = failure == FETCH_ERROR_NO_WINHTTP || failure == FETCH_ERROR_CREDENTIALS ||
                       failure == FETCH_ERROR_COOKIE_OPTION ||
                       failure == FETCH_ERROR_REDIRECT_OPTION;
    if (!quiet) platform::process_events();
    return {};
  }

  // The body is read before the headers are queried.
  ByteSet received = read_body(handles.request.get(), *status_text);
  GbkText raw;
  // When the raw headers cannot be read the result is "", and status_text may still hold the read
  // failure.
  if (!query_raw_headers(handles.request.get(), &raw)) {
    platform::process_events();
    return {};
  }
  *returned_headers = raw;
  *status_text = status_of(raw);
  *returned_headers = text_replace(raw, "Set-Cookie", "Set-Cookie", {}, false);

  const GbkText cookie_list = scan_header_lines(*returned_headers, *location);
  *returned_cookies = text_left(cookie_list, text_length(cookie_list) - 2);
  // The jar is merged only when the caller gave one; returned_cookies is filled either way.
  if (args.cookies) merge_cookies_winhttp(args.cookies, returned_cookies.get());

  *response_bytes = std::move(received);
  // This plain text is what the caller gets unless the page declares another charset.
  GbkText body_text = value_to_text(*response_bytes);
  decode_declared_charset(matcher, *response_bytes, &body_text);

  platform::process_events();
  return body_text;
}

}  // namespace lilan
