// ASCII-only text rules: HTTP header names and schemes, and Windows class, property and
// message names, compare without case; header values lose their surrounding blanks. Bytes
// from 0x80 up compare as themselves. Nothing here reads the C locale, which Qt sets from the
// environment.
#pragma once

#include <string>
#include <string_view>

namespace lilan::platform {

// A to Z become a to z (and back); every other byte stays, those from 0x80 up included.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool ascii_iequals(std::string_view a, std::string_view b);
// A UTF-16 text against an ASCII one, as a scheme or header name from a wide API is tested.
bool ascii_iequals(std::u16string_view a, std::string_view b);

// The text with ascii_lower applied to every byte; registries key case-blind names by this
// form.
std::string ascii_lowercase(std::string_view text);

// Without the blanks at either end: spaces and tabs unless other bytes are named.
std::string_view trim_blanks(std::string_view text, std::string_view blanks = " \t");

}  // namespace lilan::platform
