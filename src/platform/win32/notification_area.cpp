/*
 * Keeps one process-wide list of notification icons and answers Shell_NotifyIconA from it. Each
 * call first hands the raw record to the observer, then reads hWnd, uID and uFlags from the bytes
 * through RecordReader, finds the icon by window and id, and adds, updates or erases it.
 * take_fields copies only the fields that uFlags names and appends a balloon when one is given.
 * After each change the desktop tray is told through show_on_desktop_tray or
 * remove_from_desktop_tray. The accessors return the icons by value, so callers never hold
 * references into the model.
 */
#include "platform/win32/notification_area.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/little_endian.h"
#include "platform/win32/desktop_tray.h"

namespace lilan::platform {

namespace {

struct Model {
  std::vector<NotificationIcon> icons;  // in the order they were added
  ShellNotifyObserver observer;
};

// A function-local static, so the model is built on first use and shared by every function here.
Model& model() {
  static Model instance;
  return instance;
}

// A linear search by the pair; a window and id together name at most one icon, because NIM_ADD
// refuses a pair that is already present.
std::vector<NotificationIcon>::iterator find(win32::HWND window, std::uint32_t id) {
  auto& icons = model().icons;
  return std::find_if(icons.begin(), icons.end(), [window, id](const NotificationIcon& icon) {
    return icon.window == window && icon.id == id;
  });
}

// The fields of the record, read from its bytes.
class RecordReader {
 public:
  explicit RecordReader(const win32::NOTIFYICONDATAA& bytes) : bytes_(bytes) {}

  // Offsets follow the 32-bit record layout given in notification_area.h; for example, uFlags is
  // at 12 and hWnd at 4.
  std::uint32_t number(std::size_t offset) const { return read_le32(bytes_.data() + offset); }

  // Up to the first NUL, and never past the field.
  GbkText text(std::size_t offset, std::size_t size) const {
    const auto* start = reinterpret_cast<const char*>(bytes_.data() + offset);
    // strnlen stops at size, so a 128-byte tip with no NUL gives all 128 bytes and never reads
    // into the next field.
    return GbkText(start, strnlen(start, size));
  }

 private:
  // Holds a reference, so the reader must not outlive its record; each reader here lives within
  // one Shell_NotifyIconA call.
  const win32::NOTIFYICONDATAA& bytes_;
};

// Takes the fields that uFlags names; true when a balloon is to be shown.
bool take_fields(const RecordReader& record, NotificationIcon& icon) {
  const std::uint32_t flags = record.number(12);
  if (flags & win32::NIF_MESSAGE) icon.callback_message = record.number(16);
  if (flags & win32::NIF_ICON) icon.icon = static_cast<win32::HICON>(record.number(20));
  if (flags & win32::NIF_TIP) icon.tip = record.text(24, 128);
  // Without NIF_INFO no balloon is read, and the balloons shown earlier stay in the history
  // untouched.
  if ((flags & win32::NIF_INFO) == 0) return false;
  Balloon balloon{.title = record.text(420, 64),
                  .text = record.text(160, 256),
                  .timeout_ms = record.number(416),
                  .flags = record.number(484)};
  // A balloon with empty text is neither stored nor shown, even though NIF_INFO was set.
  if (balloon.text.empty()) return false;
  icon.balloons.push_back(std::move(balloon));
  return true;
}

}  // namespace

std::optional<NotificationIcon> notification_icon(win32::HWND window, std::uint32_t id) {
  const auto it = find(window, id);
  if (it == model().icons.end()) return std::nullopt;
  return *it;
}

std::vector<NotificationIcon> notification_icons() { return model().icons; }

void set_shell_notify_observer(ShellNotifyObserver observer) {
  model().observer = std::move(observer);
}

}  // namespace lilan::platform

namespace lilan::win32 {

BOOL Shell_NotifyIconA(std::uint32_t message, NOTIFYICONDATAA* data) {
  if (data == nullptr) return 0;
  auto& model = platform::model();
  // The observer sees the record before anything is checked, so it also sees messages that then
  // fail.
  if (model.observer) model.observer(message, *data);
  const platform::RecordReader record(*data);
  const auto window = static_cast<HWND>(record.number(4));
  const std::uint32_t id = record.number(8);
  auto it = platform::find(window, id);
  const bool present = it != model.icons.end();
  switch (message) {
    case NIM_ADD: {
      // Adding a second icon with the same window and id fails and changes nothing.
      if (present) return 0;
      platform::NotificationIcon added;
      added.window = window;
      added.id = id;
      const bool balloon = platform::take_fields(record, added);
      // The tray is given the stored element, not the moved-from local.
      model.icons.push_back(std::move(added));
      platform::show_on_desktop_tray(model.icons.back(), balloon);
      return 1;
    }
    case NIM_MODIFY: {
      if (!present) return 0;
      // Fields that uFlags does not name keep their earlier values.
      const bool balloon = platform::take_fields(record, *it);
      platform::show_on_desktop_tray(*it, balloon);
      return 1;
    }
    case NIM_DELETE:
      if (!present) return 0;
      // The icon is erased before the tray is told, and the iterator is not used afterwards.
      model.icons.erase(it);
      platform::remove_from_desktop_tray(window, id);
      return 1;
    default:
      return 0;
  }
}

}  // namespace lilan::win32
