/*
 * Manages one notification-area icon through Shell_NotifyIconA. add records the window and fills
 * the record; set_tip, show_balloon and set_icon change fields and resend them with NIM_MODIFY;
 * remove restores a saved window procedure and deletes the icon, and the destructor calls remove.
 * Every shell call goes through call_shell, which serializes notify_data_ and reads the block back
 * afterwards, so the member holds what the block held once the call returned. icon_from_ico_bytes
 * builds an icon from one entry of an ICO file's directory, and sweep_ghost_icons sends mouse
 * moves across a tray toolbar.
 */
#include "tray/tray_icon.h"

#include <array>

#include "platform/little_endian.h"
#include "platform/win32/icons.h"
#include "platform/win32/memory_copy.h"
#include "platform/win32/notification_area.h"
#include "platform/win32/window_messages.h"
#include "platform/win32/window_registry.h"
#include "text/byte_set_ops.h"
#include "text/text_ops.h"

namespace lilan {

namespace {

// Copies the text with its NUL into the field, cut to the field's size less one byte.
template <std::size_t N>
void store_text(std::array<char, N>& field, const GbkText& text) {
  const std::int32_t n = text_length(text);
  // Example: with N 128, a 200-byte text keeps its first 127 bytes and the NUL goes in the last
  // byte; a 127-byte text fits whole. The cut counts bytes, so it can split a double-byte
  // character.
  const GbkText stored =
      n < static_cast<std::int32_t>(N) ? text : text_left(text, static_cast<std::int32_t>(N - 1));
  win32::lstrcpyA(field.data(), stored.c_str());
}

}  // namespace

// Runs remove, and so NIM_DELETE, even when add was never called.
TrayIcon::~TrayIcon() { destroy(); }

// The copy has the same window, record and saved procedure, so destroying it deletes the same icon
// and restores the same procedure.
std::unique_ptr<TrayIcon> TrayIcon::clone() const {
  auto copy = std::make_unique<TrayIcon>();
  copy->taskbar_created_message_ = taskbar_created_message_;
  copy->notify_data_ = notify_data_;
  copy->previous_window_proc_ = previous_window_proc_;
  copy->window_ = window_;
  return copy;
}

void TrayIcon::init() {
  // A registered message number is the same for a given name in every process.
  taskbar_created_message_ =
      static_cast<std::int32_t>(win32::RegisterWindowMessageA("TaskbarCreated"));
}

void TrayIcon::destroy() { remove(); }

win32::HWND TrayIcon::find_tray_toolbar() {
  // No step tests its result: a 0 parent makes the next search run among top-level windows.
  win32::HWND found = win32::FindWindowA("Shell_TrayWnd", nullptr);
  // Each search looks among the children of the previous result: Shell_TrayWnd, then
  // TrayNotifyWnd, SysPager and ToolbarWindow32.
  for (const char* class_name : {"TrayNotifyWnd", "SysPager", "ToolbarWindow32"}) {
    found = win32::FindWindowExA(found, 0, class_name, nullptr);
  }
  return found;
}

win32::HWND TrayIcon::find_overflow_toolbar() {
  const win32::HWND overflow = win32::FindWindowA("NotifyIconOverflowWindow", nullptr);
  return win32::FindWindowExA(overflow, 0, "ToolbarWindow32", nullptr);
}

std::int32_t TrayIcon::add(win32::HWND window, OptionalArg<ByteSet> ico, OptionalArg<GbkText> tip) {
  // Tests for exactly 1 rather than any nonzero value.
  if (win32::IsWindow(window) != 1) return 0;
  window_ = window;
  // Without ICO bytes it uses the window's small icon, which is 0 when the window has none.
  const win32::HICON icon =
      ico ? icon_from_ico_bytes(*ico)
          : win32::SendMessageA(window, win32::WM_GETICON, win32::ICON_SMALL, 0);
  notify_data_.hIcon = icon;
  notify_data_.cbSize = NOTIFY_ICON_RECORD_SIZE;
  notify_data_.hWnd = window;
  notify_data_.uID = TRAY_ICON_ID;
  notify_data_.uFlags = TRAY_ADD_FLAGS;
  notify_data_.uCallbackMessage = TRAY_CALLBACK_MESSAGE;
  notify_data_.uTimeout = TRAY_BALLOON_TIMEOUT_MS;
  // With no tip given, whatever szTip already held is sent again.
  if (tip) store_tip(*tip);
  return call_shell(win32::NIM_ADD);
}

std::int32_t TrayIcon::remove() {
  // Restores the window procedure only when one was saved, then clears both values so a second
  // remove does not restore it again.
  if (previous_window_proc_ != 0) {
    win32::SetWindowLongA(window_, win32::GWL_WNDPROC, previous_window_proc_);
  }
  window_ = 0;
  previous_window_proc_ = 0;
  // So that a later add shows no balloon.
  notify_data_.szInfo.fill(0);
  notify_data_.szInfoTitle.fill(0);
  return call_shell(win32::NIM_DELETE);
}

std::int32_t TrayIcon::set_tip(const GbkText& text) {
  store_tip(text);
  return call_shell(win32::NIM_MODIFY);
}

std::int32_t TrayIcon::show_balloon(const GbkText& title, const GbkText& text,
                                    OptionalArg<std::int32_t> flags) {
  // An omitted flags value becomes 0.
  notify_data_.dwInfoFlags = static_cast<std::uint32_t>(flags.value_or(0));
  store_text(notify_data_.szInfoTitle, title);
  store_text(notify_data_.szInfo, text);
  return call_shell(win32::NIM_MODIFY);
}

std::int32_t TrayIcon::set_icon(const ByteSet& ico) {
  // Uses the first directory entry. A 0 handle returns 0 and leaves the record as it was.
  const win32::HICON icon = icon_from_ico_bytes(ico, 0);
  if (icon == 0) return 0;
  // The new flags stay in notify_data_, so later modify calls send them too.
  notify_data_.uFlags = TRAY_SET_ICON_FLAGS;
  notify_data_.hIcon = icon;
  return call_shell(win32::NIM_MODIFY);
}

win32::HICON TrayIcon::icon_from_ico_bytes(const ByteSet& ico, OptionalArg<std::int32_t> index,
                                           std::int32_t* width, std::int32_t* height) {
  // Bounds in 64-bit unsigned arithmetic, so a large index or image offset can neither
  // overflow nor pass the check.
  const std::int32_t entry_index = index.value_or(0);
  // A 6-byte header comes before the 16-byte entries; index 2 starts at 38 and must end by 54.
  const std::uint64_t entry_offset = 6 + 16 * static_cast<std::uint64_t>(entry_index);
  if (entry_index < 0 || ico.size() > INT32_MAX || entry_offset + 16 > ico.size()) {
    if (width != nullptr) *width = 0;
    if (height != nullptr) *height = 0;
    return 0;
  }
  // bytes_mid counts from 1, hence +7: index 2 gives position 39, byte 38. The check above keeps
  // 16 * entry_index within int32.
  const ByteSet entry_bytes = bytes_mid(ico, 16 * entry_index + 7, 16);
  std::array<std::uint8_t, 16> entry{};
  win32::RtlMoveMemory(entry.data(), entry_bytes.data(), entry.size());
  if (width != nullptr) *width = entry[0];
  if (height != nullptr) *height = entry[1];

  // Bytes 8 to 11 of the entry give the image's size, and bytes 12 to 15 give its offset in the
  // file.
  const std::uint32_t image_size = platform::read_le32(entry.data() + 8);
  const std::uint32_t image_offset = platform::read_le32(entry.data() + 12);
  // Example: a 1000-byte file with offset 900 and size 200 sums to 1100 and returns 0, with width
  // and height already set.
  if (static_cast<std::uint64_t>(image_offset) + image_size > ico.size()) return 0;
  const ByteSet image = bytes_mid(ico, static_cast<std::int32_t>(image_offset) + 1,
                                  static_cast<std::int32_t>(image_size));
  // The argument 1 asks for an icon rather than a cursor.
  return win32::CreateIconFromResource(image.data(), image_size, 1, win32::ICON_RESOURCE_VERSION);
}

void TrayIcon::sweep_ghost_icons(OptionalArg<bool> use_overflow) {
  const win32::HWND overflow = find_overflow_toolbar();
  const win32::HWND toolbar = find_tray_toolbar();
  const win32::HWND target = use_overflow.value_or(false) ? overflow : toolbar;
  win32::RECT rect;
  win32::GetClientRect(target, &rect);
  // Steps every 2 pixels: a 40 by 24 client area gives 12 rows and 20 columns, 240 messages from
  // (2,2) to (40,24).
  const std::int32_t rows = rect.bottom / 2;
  const std::int32_t columns = rect.right / 2;
  for (std::int32_t i = 1; i <= rows; ++i) {
    for (std::int32_t j = 1; j <= columns; ++j) {
      const auto x = static_cast<std::uint32_t>(2 * j);
      const auto y = static_cast<std::uint32_t>(2 * i);
      // wParam 0: no button or key is down.
      win32::SendMessageA(target, win32::WM_MOUSEMOVE, 0, static_cast<win32::LPARAM>(x | y << 16));
    }
  }
}

std::int32_t TrayIcon::call_shell(std::uint32_t message) {
  win32::NOTIFYICONDATAA record = notify_data_.to_bytes();
  const std::int32_t result = win32::Shell_NotifyIconA(message, &record);
  // Reading the block back keeps notify_data_ in step with what the call left in it.
  notify_data_.take_back(record);
  return result;
}

void TrayIcon::store_tip(const GbkText& text) { store_text(notify_data_.szTip, text); }

}  // namespace lilan
