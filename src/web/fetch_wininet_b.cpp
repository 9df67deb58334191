/*
 * Sends one request through WinInet with WinInet's cookie store always off. The agent comes from
 * the caller's User-Agent line or a default. open_wininet_request opens the handles, and the
 * caller's headers are completed with the jar. The request is then sent, its body read and its raw
 * headers taken before the handles close. Those headers give the Location and the Set-Cookie
 * items, which are merged into the jar. fetch_wininet_utf8 decodes the same body from UTF-8.
 */
#include "web/fetch_wininet_b.h"

#include "platform/out_arg.h"
#include "text/text_array.h"
#include "text/text_ops.h"
#include "web/code_page_wininet_b.h"
#include "web/cookie_jar_b.h"
#include "web/marker_texts_b.h"
#include "web/request_method.h"
#include "web/url_parts_b.h"
#include "web/wininet_steps.h"

namespace lilan {

namespace {

using namespace win32;

GbkText choose_agent_b(const GbkText& headers) {
  if (text_find(headers, "User-Agent:", 1, true) == -1) {
    return GbkText(DEFAULT_USER_AGENT_WININET_B);
  }
  // The text between "User-Agent:" and the next line end. When it trims to empty, header_value_b
  // is read over the whole header text instead.
  GbkText agent = text_trim(text_between_b(headers, "User-Agent:", "\r\n"));
  return agent.empty() ? header_value_b(headers) : agent;
}

// This module keeps every cookie out of WinInet's own store.
DWORD request_flags_b(std::string_view url, std::int32_t no_redirect) {
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NEED_FILE | INTERNET_FLAG_NO_COOKIES;
  if (no_redirect != 0) flags |= INTERNET_FLAG_NO_AUTO_REDIRECT;
  // The scheme test ignores case on the first five characters; every other URL gets
  // IGNORE_REDIRECT_TO_HTTPS.
  flags |= text_to_lower(text_left(url, 5)) == "https" ? INTERNET_FLAG_SECURE
                                                       : INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
  return flags;
}

void scan_headers_b(const GbkText& returned_headers, GbkText& location, GbkText& returned_cookies) {
  returned_cookies = "";
  const TextArray lines = text_split(returned_headers, "\r\n");
  for (std::int32_t i = 1; i <= lines.count(); ++i) {
    const GbkText& line = lines.at(i);
    // Each line holding "Location:" overwrites the value, so the last such line wins.
    if (text_find(line, "Location:") != -1) location = header_value_b(line);
    if (text_find(line, "Set-Cookie") != -1) {
      returned_cookies += text_concat(text_trim(text_between_b(line, "Set-Cookie:", ";")), "; ");
    }
  }
  // This drops the "; " after the last item.
  returned_cookies = text_left(returned_cookies, text_length(returned_cookies) - 2);
}

}  // namespace

ByteSet fetch_wininet_b(const FetchWinInetArgs& args) {
  // The jar is wrapped too, so an omitted jar is a local that still takes the merge and is
  // dropped.
  const OutArg<GbkText> cookies(args.cookies), returned_cookies(args.returned_cookies),
      headers(args.headers), location(args.location), returned_headers(args.returned_headers);
  const OutArg<ByteSet> body_bytes(args.body_bytes);
  const std::int32_t method = args.method.value_or(METHOD_GET);
  const std::string_view url = args.url;

  const char* verb = method == METHOD_POST ? "POST" : "GET";
  const GbkText agent = choose_agent_b(*headers);
  const DWORD flags = request_flags_b(url, args.no_redirect.value_or(0));
  std::optional<WinInetHandles> opened =
      open_wininet_request(agent, args.proxy, url_host_b(url, false, false), url_port_b(url), verb,
                           url_path_b(url), flags);
  // A failure to open writes nothing to any of the caller's variables.
  if (!opened) return {};

  complete_request_headers(*headers, url, *cookies);
  ByteSet body = send_and_read_body(opened->request.get(), method, args.data.value_or(""), *headers,
                                    *body_bytes);
  *returned_headers = read_raw_headers(opened->request.get());
  // The handles close before the headers are scanned.
  opened.reset();

  scan_headers_b(*returned_headers, *location, *returned_cookies);
  merge_cookies_b(cookies.get(), returned_cookies.get());
  // With no Location line, location holds the whole raw header text.
  if (location->empty()) *location = *returned_headers;
  return body;
}

GbkText fetch_wininet_utf8(const FetchWinInetArgs& args) {
  return utf8_bytes_to_gbk(fetch_wininet_b(args));
}

}  // namespace lilan
