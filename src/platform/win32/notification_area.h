// Shell_NotifyIconA over the process's own model of the notification area, with the shell's
// results. Icons are keyed by window handle and id and outlive their window, as on Windows.
// Where a QApplication exists and the desktop has a system tray, each icon is also shown
// there (desktop_tray.h); without one the model alone answers. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/types.h"
#include "platform/win32/window_types.h"

namespace lilan::win32 {

inline constexpr std::uint32_t NIM_ADD = 0;
inline constexpr std::uint32_t NIM_MODIFY = 1;
inline constexpr std::uint32_t NIM_DELETE = 2;

inline constexpr std::uint32_t NIF_MESSAGE = 0x01;
inline constexpr std::uint32_t NIF_ICON = 0x02;
inline constexpr std::uint32_t NIF_TIP = 0x04;
inline constexpr std::uint32_t NIF_INFO = 0x10;

// The 32-bit NOTIFYICONDATAA that ends with dwInfoFlags, little-endian, 488 bytes: cbSize 0,
// hWnd 4, uID 8, uFlags 12, uCallbackMessage 16, hIcon 20, szTip 24 (128 bytes), dwState 152,
// dwStateMask 156, szInfo 160 (256), uTimeout 416, szInfoTitle 420 (64), dwInfoFlags 484.
inline constexpr std::size_t NOTIFYICONDATAA_SIZE = 488;
using NOTIFYICONDATAA = std::array<std::uint8_t, NOTIFYICONDATAA_SIZE>;

// Reads the record field by field. NIM_ADD of an icon that is there, NIM_MODIFY or NIM_DELETE
// of one that is not, another message or no record give 0; otherwise 1. The fields that
// uFlags names are taken: NIF_MESSAGE the callback message, NIF_ICON the icon, NIF_TIP the
// tooltip, NIF_INFO the balloon, shown whenever its text is not empty.
BOOL Shell_NotifyIconA(std::uint32_t message, NOTIFYICONDATAA* data);

}  // namespace lilan::win32

namespace lilan::platform {

struct Balloon {
  GbkText title;
  GbkText text;
  std::uint32_t timeout_ms = 0;
  std::uint32_t flags = 0;  // dwInfoFlags: 1 information, 2 warning, 3 error
};

// One icon of the model.
struct NotificationIcon {
  win32::HWND window = 0;
  std::uint32_t id = 0;
  win32::UINT callback_message = 0;  // 0: actions on the icon are not reported
  win32::HICON icon = 0;
  GbkText tip;
  std::vector<Balloon> balloons;  // every balloon shown, oldest first
};

// The icon named by window and id; none when it is not in the notification area.
std::optional<NotificationIcon> notification_icon(win32::HWND window, std::uint32_t id);
// Every icon, in the order they were added.
std::vector<NotificationIcon> notification_icons();

// Called with every record that reaches Shell_NotifyIconA, before the shell reads it; tests
// watch the bytes with it. An empty function removes the observer.
using ShellNotifyObserver =
    std::function<void(std::uint32_t message, const win32::NOTIFYICONDATAA& record)>;
void set_shell_notify_observer(ShellNotifyObserver observer);

}  // namespace lilan::platform
