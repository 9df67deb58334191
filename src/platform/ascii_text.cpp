#include "platform/ascii_text.h"

#include <algorithm>

namespace lilan::platform {

namespace {

char32_t ascii_lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

}  // namespace

bool ascii_iequals(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return ascii_lower(static_cast<unsigned char>(x)) == ascii_lower(static_cast<unsigned char>(y));
  });
}

bool ascii_iequals(std::u16string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char16_t x, char y) {
    return ascii_lower(x) == ascii_lower(static_cast<unsigned char>(y));
  });
}

std::string ascii_lowercase(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
  return lowered;
}

std::string_view trim_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace lilan::platform
