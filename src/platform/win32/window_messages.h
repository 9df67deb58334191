// Sending messages to the registered windows and naming registered messages. UI thread only.
#pragma once

#include <cstdint>

#include "platform/win32/window_types.h"

namespace lilan::win32 {

// Calls the window's current procedure at once and returns its result; 0 for no window.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Calls the procedure behind the id with these arguments; an unknown id does nothing and
// gives 0.
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// One message number per name, the same for every call (ASCII letters compare without case),
// from 0xC000 up; 0 for a null or empty name.
UINT RegisterWindowMessageA(const char* name);

}  // namespace lilan::win32
