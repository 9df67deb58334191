// Percent-escaping of the bytes a request line cannot carry as they are, or of every byte that
// could change what a URL or a form says.
#pragma once

#include <string>
#include <string_view>

namespace lilan::platform {

enum class EscapeBytes {
  unsendable,     // control bytes, space and DEL; the engine would refuse a URL holding them
  and_non_ascii,  // those and every byte from 0x80 up, as WinHttp sends a path's UTF-8
  // every byte but a URL's unreserved characters: ASCII letters, digits, "-", ".", "_", "~"
  all_but_unreserved,
};

// Each chosen byte becomes "%" and two upper-case hex digits; the rest stay as they are.
std::string percent_escape(std::string_view bytes, EscapeBytes which);

}  // namespace lilan::platform
