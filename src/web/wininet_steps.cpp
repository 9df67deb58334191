/*
 * Carries out the parts of a WinInet request that both modules share. open_wininet_request opens
 * the session, connection and request in that order, each from the handle before it.
 * complete_request_headers then fills in the default header lines. send_and_read_body sends on the
 * request handle and drains the reply. read_raw_headers then gives the response header block from
 * the same handle. The returned WinInetHandles holds all three handles, and its request handle is
 * the one the later steps take.
 */
#include "web/wininet_steps.h"

#include <cstring>

#include "platform/buffer_growth.h"
#include "text/byte_set_ops.h"
#include "text/text_ops.h"

namespace lilan {

namespace {

using namespace win32;

// In WinInet's proxy list syntax this prefix applies the proxy to http requests.
constexpr std::string_view kHttpProxyPrefix = "http=";

}  // namespace

std::optional<WinInetHandles> open_wininet_request(const GbkText& agent,
                                                   OptionalArg<std::string_view> proxy,
                                                   const GbkText& host, std::int32_t port,
                                                   const char* verb, const GbkText& path,
                                                   DWORD flags) {
  // Built before InternetOpenA so its c_str stays valid for the whole call. It is empty and unused
  // when there is no proxy.
  const GbkText proxy_list = proxy ? text_concat(kHttpProxyPrefix, *proxy) : GbkText();
  WinInetHandles h;
  h.session.reset(
      proxy ? InternetOpenA(agent.c_str(), INTERNET_OPEN_TYPE_PROXY, proxy_list.c_str(), "", 0)
            : InternetOpenA(agent.c_str(), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  // Each handle is opened from the one before it, so a failure ends the chain at once.
  if (h.session.get() == 0) return std::nullopt;
  // The port is narrowed to INTERNET_PORT, a 16-bit type, so it must lie between 0 and 65535 on
  // entry.
  h.connection.reset(InternetConnectA(h.session.get(), host.c_str(),
                                      static_cast<INTERNET_PORT>(port), nullptr, nullptr,
                                      INTERNET_SERVICE_HTTP, 0, 0));
  if (h.connection.get() == 0) return std::nullopt;
  // No accept types and no referrer are given here; the Referer travels in the header text
  // instead.
  h.request.reset(HttpOpenRequestA(h.connection.get(), verb, path.c_str(), "HTTP/1.1", nullptr,
                                   nullptr, flags, 0));
  if (h.request.get() == 0) return std::nullopt;
  return h;
}

void complete_request_headers(GbkText& headers, std::string_view url, std::string_view cookies) {
  if (text_find(headers, "Referer:") == -1) {
    headers = headers.empty() ? text_concat("Referer: ", url)
                              : text_concat(headers, "\r\nReferer: ", url);
  }
  if (text_find(headers, "Accept:") == -1) headers += "\r\nAccept: */*";
  if (text_find(headers, "Accept-Language:") == -1) headers += "\r\nAccept-Language: zh-cn";
  if (text_find(headers, "Content-Type:") == -1) {
    headers += "\r\nContent-Type: application/x-www-form-urlencoded";
  }
  // A line break inside the jar would end the Cookie line and start one of the jar's making.
  if (!cookies.empty()) {
    headers += text_concat("\r\nCookie: ", text_replace(text_replace(cookies, "\r", ""), "\n", ""));
  }
}

ByteSet send_and_read_body(HINTERNET request, std::int32_t method, std::string_view data,
                           const GbkText& headers, ByteSet& body_bytes) {
  // The length is passed explicitly, so the header text need not end at a NUL.
  const auto header_length = static_cast<DWORD>(headers.size());
  // Only method 0 goes without a body. POST, HEAD, PUT and any other number take the body branch.
  if (method == 0) {
    HttpSendRequestA(request, headers.c_str(), header_length, "", 0);
  } else {
    // body_bytes is filled in place, so the caller's set holds the bytes that were sent.
    if (body_bytes.empty()) body_bytes = value_to_bytes(data);
    HttpSendRequestA(request, headers.c_str(), header_length,
                     body_bytes.empty() ? nullptr : body_bytes.data(),
                     static_cast<DWORD>(body_bytes.size()));
  }
  // The size the server announces lets the body be laid out once rather than grown by copies.
  DWORD announced = 0;
  DWORD announced_size = sizeof announced;
  // With no Content-Length header the query fails. The value is reset to 0 so that nothing partly
  // written is taken as a size.
  if (!HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &announced,
                      &announced_size, nullptr)) {
    announced = 0;
  }
  ByteSet body;
  DWORD count = 0;
  while (true) {
    // A fresh zeroed chunk is made on each pass.
    ByteSet buffer = zero_bytes(WININET_READ_CHUNK);
    InternetReadFile(request, buffer.data(), WININET_READ_CHUNK, &count);
    // The loop ends at the first read that reports 0 bytes, which is how WinInet marks the end of
    // the data.
    if (count == 0) break;
    // The first count bytes of the buffer (bytes_left), appended without a copy of their own.
    platform::reserve_for_append(body, count, announced);
    // Only the count bytes actually read are appended, never the rest of the 1024-byte chunk.
    body.insert(body.end(), buffer.begin(), buffer.begin() + count);
  }
  return body;
}

GbkText read_raw_headers(HINTERNET request) {
  GbkText raw = spaces_text(WININET_HEADER_BUFFER);
  // length tells HttpQueryInfoA how much room raw has.
  DWORD length = WININET_HEADER_BUFFER;
  HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, raw.data(), &length, nullptr);
  // strnlen is bounded by the buffer size, so a buffer with no NUL keeps all 5000 characters.
  raw.resize(::strnlen(raw.data(), raw.size()));
  return raw;
}

}  // namespace lilan
