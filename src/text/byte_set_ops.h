// Operations on byte sets. Positions are 1-based; out-of-range positions and counts clamp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace lilan {

std::int32_t bytes_length(const ByteSet& bytes);
ByteSet bytes_concat(const ByteSet& a, const ByteSet& b, const ByteSet& c = {});
// 0 when both have the same length and bytes, otherwise not 0.
std::int32_t bytes_compare(const ByteSet& a, const ByteSet& b);
ByteSet bytes_left(const ByteSet& bytes, std::int32_t n);
ByteSet bytes_mid(const ByteSet& bytes, std::int32_t position, std::int32_t n);
ByteSet zero_bytes(std::int32_t n);
ByteSet value_to_bytes(std::string_view text);  // the text's bytes without a terminating NUL
ByteSet value_to_bytes(const char* text);
ByteSet value_to_bytes(std::int32_t value);     // 4 bytes, least significant first

inline constexpr std::int32_t BYTES_KIND_TEXT = 10;
// Kind 10 (text), the only kind read: the bytes up to the first zero byte.
GbkText bytes_read_value(const ByteSet& bytes, std::int32_t kind = BYTES_KIND_TEXT);

ByteSet bytes_from_memory(const void* address, std::int32_t length);

}  // namespace lilan
