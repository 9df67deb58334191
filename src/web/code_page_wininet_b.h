// The second WinInet module's code-page routines: a GBK text to UTF-8 for the request, and the
// UTF-8 bytes of a response body to GBK.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace lilan {

// As multibyte_to_utf16 and utf16_to_multibyte.
ByteSet multibyte_to_utf16_b(const GbkText& text, OptionalArg<std::int32_t> code_page = {});
GbkText utf16_to_multibyte_b(const ByteSet& bytes, OptionalArg<std::int32_t> code_page = {});
GbkText gbk_text_to_utf8(const GbkText& text);

// Exactly the units of the bytes, without a zero unit added.
ByteSet utf8_bytes_to_utf16(const ByteSet& bytes);
// As utf16_bytes_to_text.
GbkText utf16_bytes_to_text_b(const ByteSet& bytes);
GbkText utf8_bytes_to_gbk(const ByteSet& bytes);

}  // namespace lilan
