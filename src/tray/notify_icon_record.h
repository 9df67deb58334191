// The tray icon's record, field for field the shell's NOTIFYICONDATAA, and its 488-byte form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/win32/notification_area.h"
#include "platform/win32/window_types.h"

namespace lilan {

inline constexpr std::size_t TRAY_TIP_SIZE = 128;
inline constexpr std::size_t TRAY_INFO_SIZE = 256;
inline constexpr std::size_t TRAY_INFO_TITLE_SIZE = 64;

// The text fields hold a NUL-terminated GbkText; every field starts at zero.
struct NotifyIconRecord {
  std::uint32_t cbSize = 0;
  win32::HWND hWnd = 0;
  std::uint32_t uID = 0;
  std::uint32_t uFlags = 0;
  std::uint32_t uCallbackMessage = 0;
  win32::HICON hIcon = 0;
  std::array<char, TRAY_TIP_SIZE> szTip{};
  std::uint32_t dwState = 0;
  std::uint32_t dwStateMask = 0;
  std::array<char, TRAY_INFO_SIZE> szInfo{};
  std::uint32_t uTimeout = 0;
  std::array<char, TRAY_INFO_TITLE_SIZE> szInfoTitle{};
  std::uint32_t dwInfoFlags = 0;

  // The 32-bit layout, little-endian.
  win32::NOTIFYICONDATAA to_bytes() const;
  // Every field taken back from that layout, the text fields whole.
  void take_back(const win32::NOTIFYICONDATAA& bytes);
};

}  // namespace lilan
