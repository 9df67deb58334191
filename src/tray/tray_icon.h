// The program's icon in the notification area: added for a window, given a tooltip, a balloon
// or an icon from .ico bytes, removed; its window can be hooked so that the icon's messages
// reach a handler (tray_window_hook.h); and icons of ended programs can be swept from the
// taskbar. Every operation that talks to the shell sends the whole record.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/types.h"
#include "platform/win32/window_types.h"
#include "tray/event_pointer.h"
#include "tray/notify_icon_record.h"

namespace lilan {

inline constexpr std::uint32_t TRAY_ICON_ID = 1;
inline constexpr std::uint32_t TRAY_CALLBACK_MESSAGE = 11685;
inline constexpr std::uint32_t TRAY_BALLOON_TIMEOUT_MS = 10000;
inline constexpr std::uint32_t NOTIFY_ICON_RECORD_SIZE = 488;
// NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO, written by add; set_icon drops NIF_INFO.
inline constexpr std::uint32_t TRAY_ADD_FLAGS = 0x17;
inline constexpr std::uint32_t TRAY_SET_ICON_FLAGS = 7;

class TrayIcon {
 public:
  TrayIcon() = default;
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Runs destroy, which removes the icon.
  virtual ~TrayIcon();
  // Names the same window, icon and saved window procedure; the record is copied.
  virtual std::unique_ptr<TrayIcon> clone() const;

  // The taskbar's notification toolbar and the overflow area's toolbar; 0 when there is none.
  virtual win32::HWND find_tray_toolbar();
  virtual win32::HWND find_overflow_toolbar();
  // The shell's result (nonzero: added); 0 when window is no window, with nothing changed.
  // Without ico the icon is the window's small icon.
  virtual std::int32_t add(win32::HWND window, OptionalArg<ByteSet> ico = {},
                           OptionalArg<GbkText> tip = {});
  // Undoes the hook and deletes the icon named by the stored window and id.
  virtual std::int32_t remove();
  // Texts longer than their field are cut to 127, 255 and 63 bytes, even inside a double-byte
  // character.
  virtual std::int32_t set_tip(const GbkText& text);
  virtual std::int32_t show_balloon(const GbkText& title, const GbkText& text,
                                    OptionalArg<std::int32_t> flags = {});
  // 0, without calling the shell, when the bytes make no icon.
  virtual std::int32_t set_icon(const ByteSet& ico);
  // The icon of the .ico directory entry at index; 0 when the entry or its image does not lie
  // whole within the bytes, or they make no icon. width and height receive the entry's size
  // bytes (0 when the entry is out of bounds).
  virtual win32::HICON icon_from_ico_bytes(const ByteSet& ico, OptionalArg<std::int32_t> index = {},
                                           std::int32_t* width = nullptr,
                                           std::int32_t* height = nullptr);
  // Subclasses the added window so the icon's callback message, the taskbar's re-creation and
  // the window's destruction reach the handler (tray_window_hook.h).
  virtual void hook_window(OptionalArg<TrayEventHandler> handler = {});
  // Passes the pointer over every point of the toolbar 2 pixels apart, so the notification
  // area drops icons whose windows are gone.
  virtual void sweep_ghost_icons(OptionalArg<bool> use_overflow = {});

  void init();
  void destroy();

  std::int32_t taskbar_created_message() const { return taskbar_created_message_; }
  const NotifyIconRecord& notify_data() const { return notify_data_; }
  std::int32_t previous_window_proc() const { return previous_window_proc_; }
  win32::HWND window() const { return window_; }

 private:
  std::int32_t call_shell(std::uint32_t message);
  void store_tip(const GbkText& text);

  std::int32_t taskbar_created_message_ = 0;
  NotifyIconRecord notify_data_;
  std::int32_t previous_window_proc_ = 0;
  win32::HWND window_ = 0;
};

}  // namespace lilan
