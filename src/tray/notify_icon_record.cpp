/*
 * Converts NotifyIconRecord to the fixed little-endian byte block the shell call takes, and back
 * again. to_bytes starts from a zeroed block and writes each field at its offset below, and
 * take_back reads the same offsets. Each of the pair's thirteen fields appears in both, so a
 * record sent and read back unchanged comes back unchanged.
 */
#include "tray/notify_icon_record.h"

#include <algorithm>

#include "platform/little_endian.h"

namespace lilan {

namespace {

// Field offsets in the 488 bytes.
constexpr std::size_t CB_SIZE = 0;
constexpr std::size_t H_WND = 4;
constexpr std::size_t U_ID = 8;
constexpr std::size_t U_FLAGS = 12;
constexpr std::size_t U_CALLBACK_MESSAGE = 16;
constexpr std::size_t H_ICON = 20;
// szTip fills bytes 24 to 151, ending exactly where dwState starts: 24 + 128 = 152.
constexpr std::size_t SZ_TIP = 24;
constexpr std::size_t DW_STATE = 152;
constexpr std::size_t DW_STATE_MASK = 156;
// 160 + 256 = 416, where uTimeout starts.
constexpr std::size_t SZ_INFO = 160;
constexpr std::size_t U_TIMEOUT = 416;
// 420 + 64 = 484, and dwInfoFlags' 4 bytes end at 488, the size of the whole block.
constexpr std::size_t SZ_INFO_TITLE = 420;
constexpr std::size_t DW_INFO_FLAGS = 484;

// Every offset above plus 4 stays within 488 bytes.
void put(win32::NOTIFYICONDATAA& bytes, std::size_t offset, std::uint32_t value) {
  platform::write_le32(bytes.data() + offset, value);
}

std::uint32_t get(const win32::NOTIFYICONDATAA& bytes, std::size_t offset) {
  return platform::read_le32(bytes.data() + offset);
}

// Copies all N bytes of the array, including those after its NUL, so the block holds the field's
// full contents.
template <std::size_t N>
void put_text(win32::NOTIFYICONDATAA& bytes, std::size_t offset, const std::array<char, N>& field) {
  std::copy(field.begin(), field.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

template <std::size_t N>
void get_text(const win32::NOTIFYICONDATAA& bytes, std::size_t offset, std::array<char, N>& field) {
  const auto start = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
  // Reads exactly N bytes back, so whatever follows the NUL is restored as well.
  std::transform(start, start + N, field.begin(),
                 [](std::uint8_t b) { return static_cast<char>(b); });
}

}  // namespace

win32::NOTIFYICONDATAA NotifyIconRecord::to_bytes() const {
  win32::NOTIFYICONDATAA bytes{};
  put(bytes, CB_SIZE, cbSize);
  // The block holds each handle in 32 bits.
  put(bytes, H_WND, static_cast<std::uint32_t>(hWnd));
  put(bytes, U_ID, uID);
  put(bytes, U_FLAGS, uFlags);
  put(bytes, U_CALLBACK_MESSAGE, uCallbackMessage);
  put(bytes, H_ICON, static_cast<std::uint32_t>(hIcon));
  put_text(bytes, SZ_TIP, szTip);
  put(bytes, DW_STATE, dwState);
  put(bytes, DW_STATE_MASK, dwStateMask);
  put_text(bytes, SZ_INFO, szInfo);
  put(bytes, U_TIMEOUT, uTimeout);
  put_text(bytes, SZ_INFO_TITLE, szInfoTitle);
  put(bytes, DW_INFO_FLAGS, dwInfoFlags);
  return bytes;
}

// Overwrites every field, cbSize included, with what the block holds after the shell call.
void NotifyIconRecord::take_back(const win32::NOTIFYICONDATAA& bytes) {
  cbSize = get(bytes, CB_SIZE);
  hWnd = static_cast<win32::HWND>(get(bytes, H_WND));
  uID = get(bytes, U_ID);
  uFlags = get(bytes, U_FLAGS);
  uCallbackMessage = get(bytes, U_CALLBACK_MESSAGE);
  hIcon = static_cast<win32::HICON>(get(bytes, H_ICON));
  get_text(bytes, SZ_TIP, szTip);
  dwState = get(bytes, DW_STATE);
  dwStateMask = get(bytes, DW_STATE_MASK);
  get_text(bytes, SZ_INFO, szInfo);
  uTimeout = get(bytes, U_TIMEOUT);
  get_text(bytes, SZ_INFO_TITLE, szInfoTitle);
  dwInfoFlags = get(bytes, DW_INFO_FLAGS);
}

}  // namespace lilan
