// Steps shared by the code-page routines that the request modules carry as exact copies of
// each other (a routine and its _b namesake). Not for use outside those modules.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace lilan::detail {

// The units as bytes, low byte first, followed by zero bytes up to byte_count.
ByteSet utf16_bytes_of(std::u16string_view units, std::size_t byte_count);

ByteSet multibyte_to_utf16_steps(const GbkText& text, OptionalArg<std::int32_t> code_page);
GbkText utf16_to_multibyte_steps(const ByteSet& bytes, OptionalArg<std::int32_t> code_page);
GbkText utf16_bytes_to_text_steps(const ByteSet& bytes);

}  // namespace lilan::detail
