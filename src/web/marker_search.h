// The marker and header steps that the request modules share: the two WinInet modules' copies
// behave exactly alike, and the WinHttp module's marker routine differs only in its flag. Not
// for use outside those modules.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace lilan::detail {

// The text between the first left marker at or after start and the next right marker after it;
// "#引号" in either marker stands for a double quote mark.
GbkText text_between_markers(std::string_view text, std::string_view left, std::string_view right,
                             OptionalArg<std::int32_t> start, bool ignore_case);
// The trimmed text after the first colon, or the empty text.
GbkText header_line_value(std::string_view line);

}  // namespace lilan::detail
