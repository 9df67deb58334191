// Converts bytes between the named encodings the program uses, GBK and UTF-8.
#pragma once

#include <string_view>

#include "platform/types.h"

namespace lilan::platform {

// The converted bytes; the empty ByteSet, with *succeeded false, when an encoding is not one of
// the two or the bytes are not valid in the source encoding. GBK (also named GB2312 or CP936)
// is the program's one GBK table (gbk_converter.h); names compare without ASCII case.
ByteSet encoding_convert(const ByteSet& bytes, std::string_view from, std::string_view to,
                         bool* succeeded = nullptr);

}  // namespace lilan::platform
