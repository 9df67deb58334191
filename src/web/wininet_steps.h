// The steps that both WinInet modules run alike: opening the three handles, completing the
// header text, sending and reading the body, and reading the raw response headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/types.h"
#include "platform/win32/internet_handle.h"
#include "platform/win32/wininet.h"

namespace lilan {

inline constexpr std::int32_t WININET_READ_CHUNK = 1024;
inline constexpr std::int32_t WININET_HEADER_BUFFER = 5000;

// Opens the Internet handle (direct, or the proxy list "http=" and proxy with an empty bypass
// list), the connection and the request; nullopt when one of them fails, with the handles
// opened so far closed again.
std::optional<win32::WinInetHandles> open_wininet_request(const GbkText& agent,
                                                          OptionalArg<std::string_view> proxy,
                                                          const GbkText& host, std::int32_t port,
                                                          const char* verb, const GbkText& path,
                                                          win32::DWORD flags);

// Appends the default Referer, Accept, Accept-Language and Content-Type lines that the text
// lacks (case-sensitive tests), then the jar, without its line breaks, as a Cookie line when
// it is not empty.
void complete_request_headers(GbkText& headers, std::string_view url, std::string_view cookies);

// Sends the header text with no body for method 0, else with body_bytes (taken from data
// when empty), and reads the body to its end in WININET_READ_CHUNK pieces.
ByteSet send_and_read_body(win32::HINTERNET request, std::int32_t method, std::string_view data,
                           const GbkText& headers, ByteSet& body_bytes);

// The raw response headers in a buffer of WININET_HEADER_BUFFER spaces, up to the first NUL;
// the spaces stay when the headers do not fit or no response came.
GbkText read_raw_headers(win32::HINTERNET request);

}  // namespace lilan
