#include "text/value_conversion.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/ascii_text.h"
#include "platform/buffer_growth.h"

namespace lilan {
namespace {

// The program's number texts carry at least three exponent digits ("1e-005"); the C library
// prints two, so the exponent is widened here.
constexpr std::size_t kExponentDigits = 3;

GbkText widen_exponent(std::string text) {
  const auto e = text.find('e');
  if (e == std::string::npos) return text;
  const auto digits_at = e + 2;  // behind the exponent's sign
  const auto digits = text.size() - digits_at;
  if (digits < kExponentDigits) text.insert(digits_at, kExponentDigits - digits, '0');
  return text;
}

// The single byte that a full-width form stands for, or 0 when the character has none.
char narrow_full_width(unsigned char lead, unsigned char trail) {
  if (lead == 0xA1) {
    switch (trail) {
      case 0xA1:
        return ' ';  // 　
      case 0xAB:
        return '~';  // ～
      case 0xEE:     // ☆
      case 0xEF:     // ★
        return '*';
      default:
        return '\0';
    }
  }
  if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) return static_cast<char>(trail - 0x80);
  return '\0';
}

GbkText narrow_full_width_forms(std::string_view text) {
  GbkText result;
  result.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80 || pos + 1 == text.size()) {
      result.push_back(text[pos++]);
      continue;
    }
    const char narrow = narrow_full_width(lead, static_cast<unsigned char>(text[pos + 1]));
    if (narrow != '\0') {
      result.push_back(narrow);
    } else {
      result.append(text.substr(pos, 2));
    }
    pos += 2;
  }
  return result;
}

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A number beyond 32 bits is held at the nearest end of the range.
std::int32_t leading_decimal(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && is_blank(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; pos < text.size() && is_digit(text[pos]); ++pos) {
    magnitude = std::min(magnitude * 10 + (text[pos] - '0'), kLimit);
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

GbkText value_to_text(std::int32_t value) {
  std::array<char, 16> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  return GbkText(buffer.data(), end);
}

GbkText value_to_text(double value) {
  std::array<char, 64> buffer{};
  const int length = std::snprintf(buffer.data(), buffer.size(), "%.13g", value);
  return widen_exponent(std::string(buffer.data(), static_cast<std::size_t>(length)));
}

GbkText value_to_text(const ByteSet& bytes) {
  // memchr and a pointer range keep a body of many MiB to one scan and one block copy.
  const auto* first = reinterpret_cast<const char*>(bytes.data());
  const void* nul = bytes.empty() ? nullptr : std::memchr(first, 0, bytes.size());
  return platform::copy_to_text(
      first, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - first) : bytes.size());
}

GbkText value_to_text(std::string_view text) { return GbkText(text); }

GbkText value_to_text(const char* text) { return text == nullptr ? GbkText() : GbkText(text); }

std::int32_t value_to_int(std::string_view text) {
  return leading_decimal(narrow_full_width_forms(text));
}

GbkText int_to_hex_text(std::int32_t n) {
  std::array<char, 8> buffer{};
  const auto end =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), static_cast<std::uint32_t>(n), 16)
          .ptr;
  GbkText result(buffer.data(), end);
  std::ranges::transform(result, result.begin(), platform::ascii_upper);
  return result;
}

std::int64_t float_to_int_truncate(double value) {
  // Out of range or not a number would be undefined in a plain cast; hold it at the range's
  // ends instead (not a number gives 0).
  if (std::isnan(value)) return 0;
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (value >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  if (value < -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

}  // namespace lilan
