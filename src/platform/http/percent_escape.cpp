#include "platform/http/percent_escape.h"

namespace lilan::platform {

std::string percent_escape(std::string_view bytes, EscapeBytes which) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    const bool escape =
        byte <= 0x20 || byte == 0x7F || (which == EscapeBytes::and_non_ascii && byte >= 0x80);
    if (escape) {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0xF];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace lilan::platform
