// Shows a text in a label as if it were being typed, keeping the window responsive.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace lilan {

inline constexpr std::int32_t TYPING_DELAY_MS = 100;

// True when the whole text was appended; false when the label did not exist at the call or
// went away during the typing.
bool type_text_into_control(std::int32_t window, std::int32_t control, const GbkText& text,
                            OptionalArg<std::int32_t> delay_ms = std::nullopt);

}  // namespace lilan
