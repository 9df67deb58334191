// Decoding a page in the charset its meta tag declares.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"
#include "script/regex_matcher.h"

namespace lilan {

inline constexpr std::int32_t CHARSET_SCAN_LIMIT = 1024;
inline constexpr std::string_view META_CHARSET_PATTERN = "<meta.+?charset=[^\\w]?([-\\w]+)";

// body_text holds the bytes as text on entry; a declared charset other than "gbk" or "gb2312"
// (compared exactly) replaces it with the bytes decoded from that charset.
void decode_declared_charset(RegexMatcher& matcher, const ByteSet& response_bytes,
                             GbkText* body_text);

}  // namespace lilan
