// The first WinInet module's code-page routines: a UTF-8 text to GBK, in two steps that take a
// code page.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace lilan {

// The text read in code_page (default 65001; a given 0 is the ANSI code page) as UTF-16 bytes
// ending with the zero unit, padded with zero bytes to the size of the text's ANSI reading.
ByteSet multibyte_to_utf16(const GbkText& text, OptionalArg<std::int32_t> code_page = {});
// The units before the first zero unit as a text in code_page (default 0, the ANSI code page).
GbkText utf16_to_multibyte(const ByteSet& bytes, OptionalArg<std::int32_t> code_page = {});
GbkText utf8_text_to_gbk(const GbkText& text);

}  // namespace lilan
