// The WinHttp functions the program calls, over libcurl, synchronous only. Texts cross as
// UTF-16 as WinHttp's do; handles are 32-bit values from the layer's own handle table.
#pragma once

#include <cstdint>

#include "platform/win32/internet_types.h"

namespace lilan::win32 {

using INTERNET_SCHEME = std::int32_t;

inline constexpr INTERNET_SCHEME INTERNET_SCHEME_HTTP = 1;
inline constexpr INTERNET_SCHEME INTERNET_SCHEME_HTTPS = 2;

inline constexpr DWORD WINHTTP_ACCESS_TYPE_NO_PROXY = 1;
inline constexpr DWORD WINHTTP_ACCESS_TYPE_NAMED_PROXY = 3;
inline constexpr DWORD WINHTTP_FLAG_SECURE = 0x00800000;

inline constexpr DWORD WINHTTP_AUTH_TARGET_SERVER = 0;
inline constexpr DWORD WINHTTP_AUTH_TARGET_PROXY = 1;
inline constexpr DWORD WINHTTP_AUTH_SCHEME_BASIC = 1;

inline constexpr DWORD WINHTTP_OPTION_DISABLE_FEATURE = 63;
inline constexpr DWORD WINHTTP_DISABLE_COOKIES = 1;
inline constexpr DWORD WINHTTP_DISABLE_REDIRECTS = 2;

inline constexpr DWORD WINHTTP_ADDREQ_FLAG_ADD = 0x20000000;
inline constexpr DWORD WINHTTP_ADDREQ_FLAG_REPLACE = 0x80000000;

inline constexpr DWORD WINHTTP_QUERY_CONTENT_LENGTH = 5;
inline constexpr DWORD WINHTTP_QUERY_RAW_HEADERS_CRLF = 22;
inline constexpr DWORD WINHTTP_QUERY_FLAG_NUMBER = 0x20000000;

// A length of -1 asks WinHttpCrackUrl to point into the URL; 0 leaves the part out.
struct URL_COMPONENTS {
  DWORD dwStructSize = 0;
  const char16_t* lpszScheme = nullptr;
  DWORD dwSchemeLength = 0;
  INTERNET_SCHEME nScheme = 0;
  const char16_t* lpszHostName = nullptr;
  DWORD dwHostNameLength = 0;
  INTERNET_PORT nPort = 0;
  const char16_t* lpszUserName = nullptr;
  DWORD dwUserNameLength = 0;
  const char16_t* lpszPassword = nullptr;
  DWORD dwPasswordLength = 0;
  const char16_t* lpszUrlPath = nullptr;
  DWORD dwUrlPathLength = 0;
  const char16_t* lpszExtraInfo = nullptr;
  DWORD dwExtraInfoLength = 0;
};

bool WinHttpCheckPlatform();

// Cracks an http or https URL (url_length 0: up to the NUL). Only the pointing form of the
// record is supported: every part asked for points into the caller's URL.
bool WinHttpCrackUrl(const char16_t* url, DWORD url_length, DWORD flags,
                     URL_COMPONENTS* components);

// access_type 1 (no proxy) or 3 (named proxy: "host:port", or entries such as "http=host:port"
// separated by spaces or ';'). With no agent, no User-Agent line is sent unless a header supplies
// one.
HINTERNET WinHttpOpen(const char16_t* agent, DWORD access_type, const char16_t* proxy_name,
                      const char16_t* proxy_bypass, DWORD flags);

HINTERNET WinHttpConnect(HINTERNET session, const char16_t* server_name, INTERNET_PORT server_port,
                         DWORD reserved);

// WINHTTP_FLAG_SECURE selects TLS with verified certificates.
HINTERNET WinHttpOpenRequest(HINTERNET connection, const char16_t* verb,
                             const char16_t* object_name, const char16_t* version,
                             const char16_t* referrer, const char16_t* const* accept_types,
                             DWORD flags);

// Milliseconds; 0 or -1 waits without limit. On a session the values apply to its later
// requests. Name resolution and connecting share one limit: the sum of the two.
bool WinHttpSetTimeouts(HINTERNET handle, std::int32_t resolve_timeout,
                        std::int32_t connect_timeout, std::int32_t send_timeout,
                        std::int32_t receive_timeout);

// Basic credentials for the server or the proxy, sent with the first request.
bool WinHttpSetCredentials(HINTERNET request, DWORD auth_targets, DWORD auth_scheme,
                           const char16_t* user_name, const char16_t* password, void* auth_params);

// Only WINHTTP_OPTION_DISABLE_FEATURE with a 4-byte value on a request.
bool WinHttpSetOption(HINTERNET handle, DWORD option, const void* buffer, DWORD buffer_length);

// Lines separated by CR LF (length -1: up to the NUL); with ADD | REPLACE a line replaces
// the header of its name or adds it, and an empty value removes it.
bool WinHttpAddRequestHeaders(HINTERNET request, const char16_t* headers, DWORD headers_length,
                              DWORD modifiers);

// Runs the whole exchange, so no later call blocks; fails when the server cannot be reached
// (refused, unknown, certificate refused, connect time limit).
bool WinHttpSendRequest(HINTERNET request, const char16_t* headers, DWORD headers_length,
                        const void* optional, DWORD optional_length, DWORD total_length,
                        std::uintptr_t context);

// True when a response came: the last one when redirects were followed (unless disabled; at
// most 10, never from https to http), whose headers and body the calls below hand out.
bool WinHttpReceiveResponse(HINTERNET request, void* reserved);

// The body bytes not yet read; 0 means the body is complete. A body that ended badly
// (cut short, time limit) reports data so that the next WinHttpReadData fails.
bool WinHttpQueryDataAvailable(HINTERNET request, DWORD* bytes_available);
bool WinHttpReadData(HINTERNET request, void* buffer, DWORD bytes_to_read, DWORD* bytes_read);

// WINHTTP_QUERY_RAW_HEADERS_CRLF: sizes are in bytes and count the terminator; a buffer too
// small fails and reports the size needed. WINHTTP_QUERY_CONTENT_LENGTH |
// WINHTTP_QUERY_FLAG_NUMBER: the announced body size as a DWORD; fails when the response
// announces none that fits.
bool WinHttpQueryHeaders(HINTERNET request, DWORD info_level, const char16_t* name, void* buffer,
                         DWORD* buffer_length, DWORD* index);

// A null handle is harmless. Closing a parent leaves its open children usable.
bool WinHttpCloseHandle(HINTERNET handle);

}  // namespace lilan::win32
