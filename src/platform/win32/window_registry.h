// The process's windows, as the Windows functions the program calls see them: 32-bit handles,
// class names, parents and children, client rectangles, a window procedure each, properties
// and a small icon. The form runtime registers its windows here; tests register stand-ins for
// the windows of other programs (a taskbar, say). UI thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win32/window_types.h"

namespace lilan::platform {

// Registers a window and returns its handle (0 when the parent is given but is no window).
// A parent of 0 makes a top-level window. A procedure of 0 gives the window the default
// procedure, DefWindowProcA; a window's own procedure may pass what it does not handle to
// CallWindowProcA(default_window_procedure(), ...).
win32::HWND create_window(std::string_view class_name, const win32::RECT& client_rect,
                          win32::WNDPROC procedure = 0, win32::HWND parent = 0);

// As DestroyWindow: WM_DESTROY goes through the window's current procedure, then through its
// children's, and then the window and its children are gone: IsWindow gives 0 and messages to
// them do nothing. Icons and notification-area icons named after the window stay. False when
// there was no such window.
bool destroy_window(win32::HWND window);

// The client rectangle that GetClientRect reports; left and top are 0 on Windows. False when
// there is no such window.
bool set_client_rect(win32::HWND window, const win32::RECT& client_rect);

// The icon that the default procedure answers WM_GETICON with ICON_SMALL with; 0 takes it
// away. False when there is no such window. icons.h turns images into icon handles.
bool set_window_small_icon(win32::HWND window, win32::HICON icon);

// The window's current procedure (SetWindowLongA with GWL_WNDPROC changes it); 0 when there
// is no such window.
win32::WNDPROC window_procedure(win32::HWND window);

// The id of DefWindowProcA.
win32::WNDPROC default_window_procedure();

}  // namespace lilan::platform

namespace lilan::win32 {

// 1 for a registered window that has not been destroyed, else 0.
BOOL IsWindow(HWND window);

// The first top-level window of the class (ASCII letters compare without case), in the order
// the windows were created. Window titles are not kept: only a null window name matches.
HWND FindWindowA(const char* class_name, const char* window_name);

// The first child of parent after child_after (0: from the first child) with the class; a
// parent of 0 searches the top-level windows. 0 when there is none.
HWND FindWindowExA(HWND parent, HWND child_after, const char* class_name, const char* window_name);

// Copies the client rectangle; 0 for a handle of 0 or of no window, leaving rect untouched.
BOOL GetClientRect(HWND window, RECT* rect);

// Only GWL_WNDPROC is kept: installs the procedure id and returns the one it replaces. 0 for
// no window, another index or a procedure of 0, changing nothing.
std::int32_t SetWindowLongA(HWND window, std::int32_t index, std::int32_t value);

// A 32-bit value under a name (names compare without ASCII case). 0 for no window or name.
BOOL SetPropA(HWND window, const char* name, std::int32_t value);
// An absent property, window or name reads as 0.
std::int32_t GetPropA(HWND window, const char* name);

// The default procedure: WM_GETICON with ICON_SMALL gives the window's small icon; every
// other message gives 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace lilan::win32
