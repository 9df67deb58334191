/*
 * Routes messages to the procedure ids kept in the window registry, and hands out registered
 * message numbers from one table shared by every call.
 */
#include "platform/win32/window_messages.h"

#include <map>
#include <string>

#include "platform/ascii_text.h"
#include "platform/win32/function_ids.h"
#include "platform/win32/window_registry.h"

namespace lilan::win32 {

LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const WNDPROC procedure = platform::window_procedure(window);
  // A handle of 0, or of no window, gives procedure 0, so the call returns 0 without calling
  // anything.
  return procedure == 0 ? 0 : CallWindowProcA(procedure, window, message, wparam, lparam);
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wparam,
                        LPARAM lparam) {
  return platform::call_window_procedure(procedure, window, message, wparam, lparam);
}

UINT RegisterWindowMessageA(const char* name) {
  if (name == nullptr || *name == '\0') return 0;
  // Windows hands out 0xC000 to 0xFFFF and then fails.
  static std::map<std::string, UINT> messages;
  // Lowercased so that "MyMsg" and "MYMSG" get the same number.
  const std::string key = platform::ascii_lowercase(name);
  const auto known = messages.find(key);
  if (known != messages.end()) return known->second;
  // 0x4000 names fill 0xC000 through 0xFFFF; any new name after that gets 0.
  if (messages.size() >= 0x4000) return 0;
  const UINT message = 0xC000 + static_cast<UINT>(messages.size());
  messages.emplace(key, message);
  return message;
}

}  // namespace lilan::win32
