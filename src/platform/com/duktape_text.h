// Texts to and from the script engine's own string bytes.
#pragma once

#include <string>
#include <string_view>

namespace lilan::platform {

// Each UTF-16 unit on its own as 1 to 3 bytes (CESU-8): the engine then sees a character outside
// the BMP as the two units ECMAScript gives it. No result starts with a byte the engine would
// take for an internal symbol.
std::string utf16_to_engine_text(std::u16string_view text);

// The engine's bytes back to UTF-16: surrogate halves as they are, a 4-byte sequence as a pair,
// and every byte of a malformed sequence as U+FFFD.
std::u16string engine_text_to_utf16(std::string_view bytes);

}  // namespace lilan::platform
