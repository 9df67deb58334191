// The types and constants that WinInet and WinHttp share, declared once so that code may use
// both families together.
#pragma once

#include <cstdint>

namespace lilan::win32 {

using HINTERNET = std::uint32_t;  // 0 is a failed open
using DWORD = std::uint32_t;
using INTERNET_PORT = std::uint16_t;

inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;

}  // namespace lilan::win32
