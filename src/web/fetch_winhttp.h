// One synchronous HTTP or HTTPS request through WinHttp, with the body returned as text and
// every failed step reported as a numbered text in status_text.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"
#include "web/request_method.h"

namespace lilan {

inline constexpr std::int32_t FETCH_DEFAULT_TIMEOUT_MS = 30000;
inline constexpr std::string_view DEFAULT_USER_AGENT_WINHTTP =
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n";

// 700 当前系统不支持WinHttp服务!
inline constexpr std::string_view FETCH_ERROR_NO_WINHTTP =
    "700 \xB5\xB1\xC7\xB0\xCF\xB5\xCD\xB3\xB2\xBB\xD6\xA7\xB3\xD6WinHttp\xB7\xFE\xCE\xF1!";
// 701 解析URL地址失败!
inline constexpr std::string_view FETCH_ERROR_BAD_URL =
    "701 \xBD\xE2\xCE\xF6URL\xB5\xD8\xD6\xB7\xCA\xA7\xB0\xDC!";
// 702 创建WinHttp会话失败!
inline constexpr std::string_view FETCH_ERROR_OPEN =
    "702 \xB4\xB4\xBD\xA8WinHttp\xBB\xE1\xBB\xB0\xCA\xA7\xB0\xDC!";
// 703 创建WinHttp连接失败!
inline constexpr std::string_view FETCH_ERROR_CONNECTION =
    "703 \xB4\xB4\xBD\xA8WinHttp\xC1\xAC\xBD\xD3\xCA\xA7\xB0\xDC!";
// 704 创建WinHttp请求失败!
inline constexpr std::string_view FETCH_ERROR_REQUEST =
    "704 \xB4\xB4\xBD\xA8WinHttp\xC7\xEB\xC7\xF3\xCA\xA7\xB0\xDC!";
// 705 设置超时时间失败!
inline constexpr std::string_view FETCH_ERROR_TIMEOUTS =
    "705 \xC9\xE8\xD6\xC3\xB3\xAC\xCA\xB1\xCA\xB1\xBC\xE4\xCA\xA7\xB0\xDC!";
// 707 设置代理凭证失败! (for the server's credentials as well)
inline constexpr std::string_view FETCH_ERROR_CREDENTIALS =
    "707 \xC9\xE8\xD6\xC3\xB4\xFA\xC0\xED\xC6\xBE\xD6\xA4\xCA\xA7\xB0\xDC!";
// 708 禁止自动设置Cookies失败!
inline constexpr std::string_view FETCH_ERROR_COOKIE_OPTION =
    "708 \xBD\xFB\xD6\xB9\xD7\xD4\xB6\xAF\xC9\xE8\xD6\xC3"
    "Cookies\xCA\xA7\xB0\xDC!";
// 709 重定向设置失败!
inline constexpr std::string_view FETCH_ERROR_REDIRECT_OPTION =
    "709 \xD6\xD8\xB6\xA8\xCF\xF2\xC9\xE8\xD6\xC3\xCA\xA7\xB0\xDC!";
// 710 设置协议头失败!
inline constexpr std::string_view FETCH_ERROR_HEADERS =
    "710 \xC9\xE8\xD6\xC3\xD0\xAD\xD2\xE9\xCD\xB7\xCA\xA7\xB0\xDC!";
// 711 发送请求失败!
inline constexpr std::string_view FETCH_ERROR_SEND =
    "711 \xB7\xA2\xCB\xCD\xC7\xEB\xC7\xF3\xCA\xA7\xB0\xDC!";
// 712 服务器未响应!
inline constexpr std::string_view FETCH_ERROR_NO_RESPONSE =
    "712 \xB7\xFE\xCE\xF1\xC6\xF7\xCE\xB4\xCF\xEC\xD3\xA6!";
// 713 读取数据失败!
inline constexpr std::string_view FETCH_ERROR_READ =
    "713 \xB6\xC1\xC8\xA1\xCA\xFD\xBE\xDD\xCA\xA7\xB0\xDC!";

// The parameters in their documented order. Only the cookie jar counts as given by its flag
// (a non-null pointer); the other optional values are read by value: an omitted text as "",
// an omitted number as 0. An omitted out-parameter is written to a local and dropped.
struct FetchWinHttpArgs {
  const GbkText& url;
  OptionalArg<std::int32_t> method{};
  OptionalArg<GbkText> data{};
  GbkText* cookies = nullptr;
  GbkText* returned_cookies = nullptr;
  OptionalArg<GbkText> headers{};
  GbkText* returned_headers = nullptr;
  OptionalArg<std::int32_t> no_redirect{};
  OptionalArg<GbkText> user{};
  OptionalArg<GbkText> password{};
  OptionalArg<GbkText> proxy{};
  OptionalArg<GbkText> proxy_user{};
  OptionalArg<GbkText> proxy_password{};
  OptionalArg<std::int32_t> timeout_seconds{};
  GbkText* location = nullptr;
  GbkText* status_text = nullptr;
  ByteSet* response_bytes = nullptr;
};

// The body as text (up to its first NUL, or decoded from the charset the page declares), or
// "" after a failure that ends the request early.
GbkText fetch_winhttp(const FetchWinHttpArgs& args);

}  // namespace lilan
