/*
 * Quotes text as a JSON string by escaping quote marks, backslashes and control bytes. It checks
 * UTF-8 by passing the bytes through the platform's UTF-8 to UTF-8 conversion.
 */
#include "stand_in_services/json_text.h"

#include <cstdio>

#include "platform/encoding_convert.h"

namespace lilan::tools {

std::string json_string(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

bool is_utf8(std::string_view text) {
  // The conversion refuses every ill-formed sequence, surrogates and overlong forms too.
  bool well_formed = false;
  // The converted text is discarded; only the well-formed flag is used.
  platform::encoding_convert(ByteSet(text.begin(), text.end()), "UTF-8", "UTF-8", &well_formed);
  return well_formed;
}

}  // namespace lilan::tools
