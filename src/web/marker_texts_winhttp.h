// The WinHttp module's marker routine: as text_between, but its flag asks for ignoring case,
// so by default the markers match in exact case.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace lilan {

GbkText text_between_winhttp(std::string_view text, std::string_view left, std::string_view right,
                             OptionalArg<std::int32_t> start = {},
                             OptionalArg<bool> ignore_case = {});

}  // namespace lilan
