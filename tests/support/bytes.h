// Byte sets written as string literals and read back as strings, so a test's expected bytes
// read like the text they hold.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace lilan::test {

ByteSet bytes_of(std::string_view text);
std::string text_of(const ByteSet& bytes);

}  // namespace lilan::test
