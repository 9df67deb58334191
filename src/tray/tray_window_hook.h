// The window procedure that TrayIcon::hook_window installs. It works from the window handle
// alone: what it needs lives in four properties of the hooked window, which stay on the
// window after the hook is undone.
#pragma once

#include <cstdint>

#include "platform/win32/window_types.h"

namespace lilan {

// The procedure that was installed before the hook.
inline constexpr const char* TRAY_PROP_WINDOW_PROC = "WinProc";
// The icon's callback message, TRAY_CALLBACK_MESSAGE.
inline constexpr const char* TRAY_PROP_CALLBACK_MESSAGE = "CallbackMessage";
// The registered "TaskbarCreated" message.
inline constexpr const char* TRAY_PROP_TASKBAR_CREATED_MESSAGE = "TaskbarCreatedMessage";
// The TrayEventHandler; set only when a handler is given.
inline constexpr const char* TRAY_PROP_EVENT_HANDLER = "Exec Event";

// Event codes beside the callback message's lParam.
inline constexpr std::int32_t TRAY_EVENT_TASKBAR_CREATED = 1120;
inline constexpr std::int32_t TRAY_EVENT_WINDOW_DESTROYED = 1130;

// The procedure installed in the window: hands its arguments to tray_window_proc.
win32::LRESULT tray_window_proc_entry(win32::HWND hwnd, win32::UINT message, win32::WPARAM wparam,
                                      win32::LPARAM lparam);

// With a handler, the callback message and "TaskbarCreated" go to the handler alone (result
// 0) and WM_DESTROY goes to the handler and then on; everything else, and everything when
// there is no handler, goes on to the previous procedure unchanged.
win32::LRESULT tray_window_proc(win32::HWND hwnd, win32::UINT message, win32::WPARAM wparam,
                                win32::LPARAM lparam);

}  // namespace lilan
