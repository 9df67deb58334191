#include "platform/com/duktape_text.h"

#include <cstdint>

namespace lilan::platform {

std::string utf16_to_engine_text(std::u16string_view text) {
  // Written through a pointer into a buffer sized for the worst case: the prelude and every
  // script text pass through here, so a byte-by-byte append shows in each engine's start.
  std::string bytes(text.size() * 3, '\0');
  char* out = bytes.data();
  for (const char16_t unit : text) {
    if (unit < 0x80) {
      *out++ = static_cast<char>(unit);
    } else if (unit < 0x800) {
      *out++ = static_cast<char>(0xC0 | (unit >> 6));
      *out++ = static_cast<char>(0x80 | (unit & 0x3F));
    } else {
      *out++ = static_cast<char>(0xE0 | (unit >> 12));
      *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  bytes.resize(static_cast<std::size_t>(out - bytes.data()));
  return bytes;
}

namespace {

// The length of the sequence that starts with the lead byte, 0 for a byte that starts none.
std::size_t sequence_length(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF5) return 4;
  return 0;
}

bool is_continuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::u16string engine_text_to_utf16(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    const std::size_t length = sequence_length(lead);
    bool whole = length > 0 && i + length <= bytes.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      whole = is_continuation(static_cast<std::uint8_t>(bytes[i + k]));
    }
    if (!whole) {
      text.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      code = (code << 6) | (static_cast<std::uint8_t>(bytes[i + k]) & 0x3F);
    }
    if (code > 0x10FFFF) {
      text.push_back(u'\uFFFD');
    } else if (code < 0x10000) {
      text.push_back(static_cast<char16_t>(code));
    } else {
      code -= 0x10000;
      text.push_back(static_cast<char16_t>(0xD800 | (code >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 | (code & 0x3FF)));
    }
    i += length;
  }
  return text;
}

}  // namespace lilan::platform
