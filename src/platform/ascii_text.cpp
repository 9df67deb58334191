/*
 * Case-blind comparison, lowercasing and blank trimming over ASCII only, all built on ascii_lower
 * from the header.
 */
#include "platform/ascii_text.h"

#include <algorithm>

namespace lilan::platform {

bool ascii_iequals(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

bool ascii_iequals(std::u16string_view a, std::string_view b) {
  // Units from 0x80 up stay as they are, as bytes from 0x80 up do.
  return std::ranges::equal(a, b, [](char16_t x, char y) {
    // Only units below 0x80 are narrowed to char. Wider units stay whole, so U+0141 never matches
    // the byte 0x41.
    const char16_t lowered =
        x < 0x80 ? static_cast<unsigned char>(ascii_lower(static_cast<char>(x))) : x;
    return lowered == static_cast<unsigned char>(ascii_lower(y));
  });
}

std::string ascii_lowercase(std::string_view text) {
  std::string lowered(text);
  std::ranges::transform(lowered, lowered.begin(), ascii_lower);
  return lowered;
}

std::string_view trim_blanks(std::string_view text, std::string_view blanks) {
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  // For "  ab\t", first is 2 and the last non-blank is 3, giving "ab". An all-blank or empty text
  // returns empty.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace lilan::platform
