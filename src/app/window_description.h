// The main window 窗口 and its eleven controls as fixed data: ids, types, places, stored
// settings and the handlers their events run.
#pragma once

#include "platform/runtime/window_description.h"

namespace lilan {

extern const platform::WindowDescription WINDOW_DESCRIPTION;

}  // namespace lilan
