/*
 * Percent-escapes text byte by byte: is_escaped tests each byte against the chosen EscapeBytes
 * set, and percent_escape turns each byte it picks into three characters while copying the rest
 * unchanged.
 */
#include "platform/http/percent_escape.h"

namespace lilan::platform {
namespace {

bool is_unreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

bool is_escaped(unsigned char byte, EscapeBytes which) {
  switch (which) {
    case EscapeBytes::unsendable:
      return byte <= 0x20 || byte == 0x7F;
    case EscapeBytes::and_non_ascii:
      return byte <= 0x20 || byte == 0x7F || byte >= 0x80;
    case EscapeBytes::all_but_unreserved:
      return !is_unreserved(byte);
  }
  // Reached only for a value outside the enum's three, and such a byte is escaped.
  return true;
}

}  // namespace

std::string percent_escape(std::string_view bytes, EscapeBytes which) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_escaped(byte, which)) {
      escaped += '%';
      // High nibble, then low: byte 0xE9 gives "%E9", and space gives "%20".
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0xF];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace lilan::platform
