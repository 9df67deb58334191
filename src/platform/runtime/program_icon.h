// The program's own icon as .ico bytes (16 and 32 pixels): every window's small icon, and so
// the icon the tray shows.
#pragma once

#include "platform/types.h"

namespace lilan::platform {

extern const ByteSet PROGRAM_ICON;

}  // namespace lilan::platform
