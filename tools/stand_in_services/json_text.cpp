#include "stand_in_services/json_text.h"

#include <iconv.h>

#include <cstdio>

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
  // glibc's converter refuses every ill-formed sequence, surrogates and overlong forms too.
  const iconv_t converter = iconv_open("UTF-8", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  std::string input(text);
  char* in = input.data();
  std::size_t in_left = input.size();
  std::string output(input.size(), '\0');
  char* out = output.data();
  std::size_t out_left = output.size();
  const std::size_t converted = iconv(converter, &in, &in_left, &out, &out_left);
  iconv_close(converter);
  return converted != static_cast<std::size_t>(-1) && in_left == 0;
}

}  // namespace lilan::tools
