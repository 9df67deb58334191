/*
 * Installs and runs the hook for the tray icon's window. hook_window swaps in
 * tray_window_proc_entry and stores four window properties: the earlier procedure, the callback
 * message, the "TaskbarCreated" message and an optional handler. tray_window_proc reads those
 * properties back on every message, so it needs no TrayIcon object. hook_window must run after
 * add, because it works on window_ and returns at once when that is no window.
 */
#include "tray/tray_window_hook.h"

#include "platform/win32/function_ids.h"
#include "platform/win32/window_messages.h"
#include "platform/win32/window_registry.h"
#include "tray/event_pointer.h"
#include "tray/tray_icon.h"

namespace lilan {

void TrayIcon::hook_window(OptionalArg<TrayEventHandler> handler) {
  if (win32::IsWindow(window_) != 1) return;
  const win32::WNDPROC hook = platform::window_procedure_id(&tray_window_proc_entry);
  const std::int32_t replaced = win32::SetWindowLongA(window_, win32::GWL_WNDPROC, hook);
  // Hooked already: messages must keep going to the procedure from before the first hook,
  // never back into the hook itself.
  previous_window_proc_ =
      replaced == hook ? win32::GetPropA(window_, TRAY_PROP_WINDOW_PROC) : replaced;
  // The property is written even on a repeat hook, where it gets back the value just read from it.
  win32::SetPropA(window_, TRAY_PROP_WINDOW_PROC, previous_window_proc_);
  win32::SetPropA(window_, TRAY_PROP_CALLBACK_MESSAGE, TRAY_CALLBACK_MESSAGE);
  win32::SetPropA(window_, TRAY_PROP_TASKBAR_CREATED_MESSAGE, taskbar_created_message_);
  // Without a handler the property is not touched, so a handler set by an earlier hook stays in
  // place.
  if (handler) win32::SetPropA(window_, TRAY_PROP_EVENT_HANDLER, *handler);
}

win32::LRESULT tray_window_proc_entry(win32::HWND hwnd, win32::UINT message, win32::WPARAM wparam,
                                      win32::LPARAM lparam) {
  return tray_window_proc(hwnd, message, wparam, lparam);
}

win32::LRESULT tray_window_proc(win32::HWND hwnd, win32::UINT message, win32::WPARAM wparam,
                                win32::LPARAM lparam) {
  const std::int32_t previous = win32::GetPropA(hwnd, TRAY_PROP_WINDOW_PROC);
  const auto callback = static_cast<win32::UINT>(win32::GetPropA(hwnd, TRAY_PROP_CALLBACK_MESSAGE));
  const auto taskbar_created =
      static_cast<win32::UINT>(win32::GetPropA(hwnd, TRAY_PROP_TASKBAR_CREATED_MESSAGE));
  const TrayEventHandler handler = win32::GetPropA(hwnd, TRAY_PROP_EVENT_HANDLER);

  if (message == callback) {
    if (handler != 0) {
      // The callback message's lParam, the event the shell reports for the icon, becomes the
      // handler's first argument.
      invoke_event_pointer(handler, lparam, 0, 0, 0, 0);
      return 0;
    }
  } else if (message == taskbar_created) {
    if (handler != 0) {
      invoke_event_pointer(handler, TRAY_EVENT_TASKBAR_CREATED, 0, 0, 0, 0);
      return 0;
    }
  } else if (message == win32::WM_DESTROY && handler != 0) {
    // After the handler returns, WM_DESTROY still goes on to the earlier procedure, so the window
    // finishes its own teardown.
    invoke_event_pointer(handler, TRAY_EVENT_WINDOW_DESTROYED, 0, 0, 0, 0);
  }
  return win32::CallWindowProcA(previous, hwnd, message, wparam, lparam);
}

}  // namespace lilan
