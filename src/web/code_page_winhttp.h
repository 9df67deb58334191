// The WinHttp module's code-page pair: GBK texts to the UTF-16 bytes that WinHttp takes, and
// back.
#pragma once

#include "platform/types.h"

namespace lilan {

// Ends with the zero unit unless drop_terminator is true; the empty text gives no bytes.
ByteSet text_to_utf16_bytes(const GbkText& text, OptionalArg<bool> drop_terminator = {});
// The text of the units before the first zero unit; a base character and a combining mark
// become GBK's precomposed character where it has one.
GbkText utf16_bytes_to_text(const ByteSet& bytes);

}  // namespace lilan
