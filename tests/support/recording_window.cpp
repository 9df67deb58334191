/*
 * Wraps a test window in a registered procedure that records what reaches it. The constructor
 * registers a lambda that appends each message to received_ before answering, then creates the
 * window with that procedure. The destructor destroys the window first and only then unregisters
 * the procedure, the reverse of construction.
 */
#include "support/recording_window.h"

#include <algorithm>

#include "platform/win32/function_ids.h"
#include "platform/win32/window_registry.h"

namespace lilan::test {

RecordingWindow::RecordingWindow(std::string_view class_name, win32::RECT client_rect,
                                 win32::HWND parent, std::optional<win32::LRESULT> result) {
  // The lambda captures this, so the object must stay where it was built while the window lives.
  procedure_ = platform::register_window_procedure(
      [this, result](win32::HWND window, win32::UINT message, win32::WPARAM wparam,
                     win32::LPARAM lparam) {
        received_.push_back({window, message, wparam, lparam});
        // A given result answers every message, WM_GETICON included; the default procedure runs
        // only when none was given.
        return result ? *result : win32::DefWindowProcA(window, message, wparam, lparam);
      });
  handle_ = platform::create_window(class_name, client_rect, procedure_, parent);
}

RecordingWindow::~RecordingWindow() {
  platform::destroy_window(handle_);
  platform::unregister_window_procedure(procedure_);
}

// Keeps arrival order and returns a copy, so later recording or clear() leaves it unchanged.
std::vector<ReceivedMessage> RecordingWindow::received(win32::UINT message) const {
  std::vector<ReceivedMessage> matching;
  std::copy_if(received_.begin(), received_.end(), std::back_inserter(matching),
               [message](const ReceivedMessage& m) { return m.message == message; });
  return matching;
}

}  // namespace lilan::test
