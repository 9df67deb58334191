// ASCII-only text rules: HTTP header names and schemes, and Windows class, property and
// message names, compare without case; header values lose their surrounding blanks. Bytes
// from 0x80 up compare as themselves.
#pragma once

#include <string>
#include <string_view>

namespace lilan::platform {

bool ascii_iequals(std::string_view a, std::string_view b);
// A UTF-16 text against an ASCII one, as a scheme or header name from a wide API is tested.
bool ascii_iequals(std::u16string_view a, std::string_view b);

// A and Z and the letters between become lower case, everything else stays; registries key
// case-blind names by this form.
std::string ascii_lowercase(std::string_view text);

// Without the spaces and tabs at either end.
std::string_view trim_blanks(std::string_view text);

}  // namespace lilan::platform
