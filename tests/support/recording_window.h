// A registered window whose procedure records every message it receives, for tests that
// stand in for other programs' windows (a taskbar) or watch what reaches a window.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/win32/window_types.h"

namespace lilan::test {

struct ReceivedMessage {
  win32::HWND window = 0;
  win32::UINT message = 0;
  win32::WPARAM wparam = 0;
  win32::LPARAM lparam = 0;
  bool operator==(const ReceivedMessage&) const = default;
};

class RecordingWindow {
 public:
  // The procedure answers every message with `result`, or as the default procedure does when
  // none is given (so WM_GETICON gives the window's small icon). The window is destroyed with
  // the object unless the test destroyed it first.
  explicit RecordingWindow(std::string_view class_name, win32::RECT client_rect = {},
                           win32::HWND parent = 0,
                           std::optional<win32::LRESULT> result = std::nullopt);
  RecordingWindow(const RecordingWindow&) = delete;
  RecordingWindow& operator=(const RecordingWindow&) = delete;
  ~RecordingWindow();

  win32::HWND handle() const { return handle_; }
  win32::WNDPROC procedure() const { return procedure_; }
  const std::vector<ReceivedMessage>& received() const { return received_; }
  // Only the messages with this number.
  std::vector<ReceivedMessage> received(win32::UINT message) const;
  void clear() { received_.clear(); }

 private:
  std::vector<ReceivedMessage> received_;
  win32::WNDPROC procedure_ = 0;
  win32::HWND handle_ = 0;
};

}  // namespace lilan::test
