// The WinInet functions the program calls, over the shared HTTP engine. A request runs when
// it is sent; reading then hands out its body. Synchronous only.
#pragma once

#include <cstdint>

#include "platform/win32/internet_types.h"

namespace lilan::win32 {

using BOOL = std::int32_t;

inline constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
inline constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
inline constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;
inline constexpr DWORD INTERNET_SERVICE_HTTP = 3;

inline constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
inline constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
inline constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;
inline constexpr DWORD INTERNET_FLAG_NO_COOKIES = 0x00080000;
inline constexpr DWORD INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP = 0x00008000;
inline constexpr DWORD INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS = 0x00004000;
inline constexpr DWORD INTERNET_FLAG_NEED_FILE = 0x00000010;

inline constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
inline constexpr DWORD HTTP_QUERY_RAW_HEADERS_CRLF = 22;
inline constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;

// access_type DIRECT or PRECONFIG connects directly; PROXY takes a proxy list such as
// "http=host:port" (an entry without "scheme=" serves every scheme). No network traffic.
HINTERNET InternetOpenA(const char* agent, DWORD access_type, const char* proxy,
                        const char* proxy_bypass, DWORD flags);

// Remembers where requests go; nothing is connected until a request is sent. Port 0 means
// the scheme's default.
HINTERNET InternetConnectA(HINTERNET internet, const char* server_name, INTERNET_PORT port,
                           const char* user_name, const char* password, DWORD service, DWORD flags,
                           std::uintptr_t context);

// verb NULL or "" is GET; object_name NULL or "" is "/". The version is always HTTP/1.1.
// flags: SECURE selects TLS with verified certificates; NO_COOKIES keeps the process-wide
// cookie store out; NO_AUTO_REDIRECT stops redirects from being followed (at most 10 are).
HINTERNET HttpOpenRequestA(HINTERNET connect, const char* verb, const char* object_name,
                           const char* version, const char* referrer, const char** accept_types,
                           DWORD flags, std::uintptr_t context);

// Runs the request to its end. headers_length (DWORD)-1 reads headers up to its NUL. TRUE
// once a response arrived, even when its body was then cut short.
BOOL HttpSendRequestA(HINTERNET request, const char* headers, DWORD headers_length,
                      const void* optional, DWORD optional_length);

// Hands out up to bytes_to_read body bytes; a count of 0 with TRUE at the end of the body,
// with FALSE when the transfer failed.
BOOL InternetReadFile(HINTERNET file, void* buffer, DWORD bytes_to_read, DWORD* bytes_read);

// HTTP_QUERY_RAW_HEADERS_CRLF: the final response's status line and header lines, each
// ended by CR LF, then an empty line, and a NUL. When the buffer is too small nothing is
// written, *buffer_length becomes the size needed and the call fails.
// HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER: the announced body size as a DWORD;
// fails when the response announces none that fits.
BOOL HttpQueryInfoA(HINTERNET request, DWORD info_level, void* buffer, DWORD* buffer_length,
                    DWORD* index);

BOOL InternetCloseHandle(HINTERNET internet);

}  // namespace lilan::win32
