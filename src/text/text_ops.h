// Operations on GBK texts. Character-wise operations read a byte >= 0x80 and the byte after
// it as one character; the others count raw bytes and may cut a double-byte character.
// Positions are 1-based byte positions; -1 means not found.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "platform/types.h"
#include "text/text_array.h"

namespace lilan {

std::int32_t text_length(std::string_view text);

// Joins 2 to 12 texts in argument order.
GbkText text_concat(std::initializer_list<std::string_view> parts);
template <typename... Parts>
  requires(sizeof...(Parts) >= 2 && sizeof...(Parts) <= 12)
GbkText text_concat(const Parts&... parts) {
  return text_concat({std::string_view(parts)...});
}

// 0 when equal; otherwise -1 or 1 by the first differing unsigned byte, a prefix is smaller.
std::int32_t text_compare(std::string_view a, std::string_view b);

GbkText text_left(std::string_view text, std::int32_t n);
GbkText text_right(std::string_view text, std::int32_t n);
GbkText text_mid(std::string_view text, std::int32_t position, std::int32_t n);

// The one-byte text of code's low byte; 0 gives the empty text.
GbkText char_to_text(std::int32_t code);
// The byte at the position as a signed value; 0 outside the text.
std::int32_t char_code_at(std::string_view text, std::int32_t position = 1);

std::int32_t text_find(std::string_view text, std::string_view sought, std::int32_t start = 1,
                       bool ignore_case = false);
std::int32_t text_find_last(std::string_view text, std::string_view sought,
                            bool ignore_case = false);

GbkText text_to_lower(std::string_view text);
// Only 0x20 and the full-width space A1 A1 count as spaces.
GbkText text_trim(std::string_view text);
GbkText text_remove_spaces(std::string_view text);

// Replaces at most count occurrences (all when not given), leftmost first.
GbkText text_replace(std::string_view text, std::string_view sought,
                     std::string_view replacement = {}, OptionalArg<std::int32_t> count = {},
                     bool case_sensitive = true);

TextArray text_split(std::string_view text, std::string_view delimiter);

GbkText spaces_text(std::int32_t n);

// 0 when equal, comparing character by character; without case sensitivity letters compare
// as their upper-case forms.
std::int32_t text_compare_multibyte(std::string_view a, std::string_view b, bool case_sensitive);

}  // namespace lilan
