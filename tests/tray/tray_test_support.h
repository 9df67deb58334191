// Shared pieces of the tray tests: a fake taskbar of other programs' windows, and a record of
// every call that reaches the shell.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win32/notification_area.h"
#include "support/recording_window.h"

namespace lilan::test {

// The windows of the taskbar and its overflow area, nested as the finders expect, each
// recording what it receives.
struct FakeTaskbar {
  explicit FakeTaskbar(win32::RECT toolbar_rect = {0, 0, 300, 41},
                       win32::RECT overflow_rect = {0, 0, 60, 60})
      : shell("Shell_TrayWnd"),
        notify("TrayNotifyWnd", {}, shell.handle()),
        pager("SysPager", {}, notify.handle()),
        toolbar("ToolbarWindow32", toolbar_rect, pager.handle()),
        overflow("NotifyIconOverflowWindow"),
        overflow_toolbar("ToolbarWindow32", overflow_rect, overflow.handle()) {}

  RecordingWindow shell;
  RecordingWindow notify;
  RecordingWindow pager;
  RecordingWindow toolbar;
  RecordingWindow overflow;
  RecordingWindow overflow_toolbar;
};

struct ShellCall {
  std::uint32_t message = 0;
  win32::NOTIFYICONDATAA record{};
};

// Records the shell calls while it lives.
class ShellCallLog {
 public:
  ShellCallLog() {
    platform::set_shell_notify_observer(
        [this](std::uint32_t message, const win32::NOTIFYICONDATAA& record) {
          calls.push_back({message, record});
        });
  }
  ~ShellCallLog() { platform::set_shell_notify_observer({}); }
  ShellCallLog(const ShellCallLog&) = delete;
  ShellCallLog& operator=(const ShellCallLog&) = delete;

  std::vector<ShellCall> calls;
};

inline std::uint32_t record_number(const win32::NOTIFYICONDATAA& record, std::size_t offset) {
  return record[offset] | record[offset + 1] << 8 | record[offset + 2] << 16 |
         static_cast<std::uint32_t>(record[offset + 3]) << 24;
}

// A text field's bytes up to its first NUL.
inline std::string record_text(const win32::NOTIFYICONDATAA& record, std::size_t offset,
                               std::size_t size) {
  const auto* start = reinterpret_cast<const char*>(record.data() + offset);
  return std::string(start, strnlen(start, size));
}

}  // namespace lilan::test
