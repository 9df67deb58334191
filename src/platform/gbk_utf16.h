// GBK text and UTF-16 units through the program's one GBK table, with Windows' results: a
// character the code page lacks becomes "?", and so does a lead byte that ends its text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lilan::platform {

// With target null, the count of units the bytes make, found without decoding; otherwise the
// units written, or -1 when the capacity is too small or ICU lacks the table.
std::int32_t gbk_to_utf16_into(std::string_view gbk, char16_t* target, std::int32_t capacity);

// The same shape the other way, counting bytes.
std::int32_t utf16_to_gbk_into(std::u16string_view utf16, char* target, std::int32_t capacity);

// Whole-text conversions for the platform's own use (the COM bridge hands texts over as UTF-16).
std::u16string gbk_to_utf16(std::string_view gbk);
std::string utf16_to_gbk(std::u16string_view utf16);

}  // namespace lilan::platform
