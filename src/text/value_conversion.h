// Numbers and values to texts and back, in the program's fixed formats.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace lilan {

GbkText value_to_text(std::int32_t value);    // "%d"
GbkText value_to_text(double value);          // "%.13g" with three exponent digits
GbkText value_to_text(const ByteSet& bytes);  // the bytes up to the first zero byte
GbkText value_to_text(std::string_view text);
GbkText value_to_text(const char* text);

// The decimal number a text begins with, after full-width forms become single bytes.
std::int32_t value_to_int(std::string_view text);

GbkText int_to_hex_text(std::int32_t n);  // "%X" of the unsigned value

template <typename... Ints>
  requires(sizeof...(Ints) >= 2 && sizeof...(Ints) <= 4)
constexpr std::int32_t int_bitwise_or(Ints... values) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(values) | ...));
}

// Rounds toward zero; callers use the low 32 bits where a length was computed in floating point.
std::int64_t float_to_int_truncate(double value);

}  // namespace lilan
