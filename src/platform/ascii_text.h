// ASCII-only text rules of the HTTP protocol: header names and schemes compare without case,
// and header values lose their surrounding blanks. Bytes from 0x80 up compare as themselves.
#pragma once

#include <string_view>

namespace lilan::platform {

bool ascii_iequals(std::string_view a, std::string_view b);
// A UTF-16 text against an ASCII one, as a scheme or header name from a wide API is tested.
bool ascii_iequals(std::u16string_view a, std::string_view b);

// Without the spaces and tabs at either end.
std::string_view trim_blanks(std::string_view text);

}  // namespace lilan::platform
