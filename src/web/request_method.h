// The method numbers the request routines take (fetch_winhttp knows all four; the WinInet
// routines send "POST" for METHOD_POST and "GET" for every other value).
#pragma once

#include <cstdint>

namespace lilan {

inline constexpr std::int32_t METHOD_GET = 0;
inline constexpr std::int32_t METHOD_POST = 1;
inline constexpr std::int32_t METHOD_HEAD = 2;
inline constexpr std::int32_t METHOD_PUT = 3;

}  // namespace lilan
