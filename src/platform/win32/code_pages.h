// The Windows code-page conversions, with Windows' results: code pages 936 (GBK, also the
// ANSI code page here) and 65001 (UTF-8). UTF-16 units are char16_t.
#pragma once

#include <cstdint>

namespace lilan::win32 {

inline constexpr std::uint32_t CP_ACP = 0;
inline constexpr std::uint32_t CP_GBK = 936;
inline constexpr std::uint32_t CP_UTF8 = 65001;
inline constexpr std::uint32_t WC_COMPOSITECHECK = 0x200;

// source_length -1 runs through the NUL and counts it; capacity 0 asks for the size in units;
// a capacity too small, an explicit length of 0 or a missing source give 0.
std::int32_t MultiByteToWideChar(std::uint32_t code_page, std::uint32_t flags, const char* source,
                                 std::int32_t source_length, char16_t* target,
                                 std::int32_t target_capacity);

// The same shape the other way, counting bytes; a character the code page lacks becomes "?".
std::int32_t WideCharToMultiByte(std::uint32_t code_page, std::uint32_t flags,
                                 const char16_t* source, std::int32_t source_length, char* target,
                                 std::int32_t target_capacity, const char* default_char,
                                 bool* used_default_char);

}  // namespace lilan::win32
