// The second WinInet module's marker and header routines, as text_between and header_value.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace lilan {

GbkText text_between_b(std::string_view text, std::string_view left, std::string_view right,
                       OptionalArg<std::int32_t> start = {}, OptionalArg<bool> match_case = {});
GbkText header_value_b(std::string_view line);

}  // namespace lilan
