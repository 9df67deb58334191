// The first WinInet module's marker and header routines.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace lilan {

// The text between the first left marker at or after start (default 1) and the next right
// marker after it; ASCII case is ignored unless match_case is true. "#引号" in a marker stands
// for a double quote mark. The empty text when either marker is missing.
GbkText text_between(std::string_view text, std::string_view left, std::string_view right,
                     OptionalArg<std::int32_t> start = {}, OptionalArg<bool> match_case = {});
// The trimmed value after the first colon of a header line; the empty text without a colon.
GbkText header_value(std::string_view line);

}  // namespace lilan
