#include "web/code_page_steps.h"

#include <algorithm>

#include "platform/little_endian.h"
#include "platform/win32/code_pages.h"
#include "text/byte_set_ops.h"
#include "text/text_ops.h"

namespace lilan::detail {
namespace {

constexpr std::int32_t kDefaultMultibyteCodePage = 65001;
constexpr std::int32_t kDefaultWideTargetCodePage = 0;

// Units up to and including the first zero unit, or all of them.
std::u16string_view through_first_zero(std::u16string_view units) {
  const auto zero = units.find(u'\0');
  return zero == std::u16string_view::npos ? units : units.substr(0, zero + 1);
}

std::int32_t wide_size(std::uint32_t code_page, std::uint32_t flags, std::u16string_view units) {
  return win32::WideCharToMultiByte(code_page, flags, units.data(),
                                    static_cast<std::int32_t>(units.size()), nullptr, 0, nullptr,
                                    nullptr);
}

// Large texts would otherwise pay for fresh pages on every conversion; each thread keeps one
// buffer for the units in flight, as large as the largest text it has converted.
std::u16string& scratch_units() {
  thread_local std::u16string units;
  return units;
}

// The whole UTF-16 units of a byte set, low byte first; an odd last byte is ignored.
const std::u16string& utf16_units_of(const ByteSet& bytes) {
  std::u16string& units = scratch_units();
  units.resize(bytes.size() / 2);
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = platform::read_le16(&bytes[2 * i]);
  }
  return units;
}

}  // namespace

ByteSet utf16_bytes_of(std::u16string_view units, std::size_t byte_count) {
  ByteSet bytes = zero_bytes(static_cast<std::int32_t>(std::max(byte_count, units.size() * 2)));
  for (std::size_t i = 0; i < units.size(); ++i) {
    platform::write_le16(&bytes[2 * i], units[i]);
  }
  return bytes;
}

ByteSet multibyte_to_utf16_steps(const GbkText& text, OptionalArg<std::int32_t> code_page) {
  const auto page = static_cast<std::uint32_t>(code_page.value_or(kDefaultMultibyteCodePage));
  // The empty text is no string at all to the conversion, so its size query gives 0.
  if (text.empty()) return {};
  // The buffer is sized by the ANSI reading of the text; the code page's own count keeps
  // malformed UTF-8, which decodes to more units, from being cut short.
  const std::int32_t ansi_units =
      win32::MultiByteToWideChar(win32::CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  const std::int32_t own_units =
      page == win32::CP_ACP || page == win32::CP_GBK
          ? ansi_units
          : win32::MultiByteToWideChar(page, 0, text.c_str(), -1, nullptr, 0);
  const std::int32_t capacity = std::max(ansi_units, own_units);
  if (capacity <= 0) return {};
  std::u16string& units = scratch_units();
  units.assign(static_cast<std::size_t>(capacity), u'\0');
  const std::int32_t written =
      win32::MultiByteToWideChar(page, 0, text.c_str(), -1, units.data(), capacity);
  units.resize(static_cast<std::size_t>(std::max(written, 0)));
  return utf16_bytes_of(units, 2 * static_cast<std::size_t>(capacity));
}

GbkText utf16_to_multibyte_steps(const ByteSet& bytes, OptionalArg<std::int32_t> code_page) {
  const auto page = static_cast<std::uint32_t>(code_page.value_or(kDefaultWideTargetCodePage));
  const std::u16string_view units = through_first_zero(utf16_units_of(bytes));
  // The module allots twice the units' ANSI size, which falls short for characters that take
  // one GBK byte but three in UTF-8, such as the euro sign. The target's own count always fits
  // and gives the same text wherever the doubled size would have sufficed.
  const std::int32_t capacity = wide_size(page, 0, units);
  if (capacity <= 0) return {};
  GbkText buffer = spaces_text(capacity);
  const std::int32_t written =
      win32::WideCharToMultiByte(page, 0, units.data(), static_cast<std::int32_t>(units.size()),
                                 buffer.data(), capacity, nullptr, nullptr);
  buffer.resize(static_cast<std::size_t>(std::max(written, 0)));
  // The zero unit converts to a NUL, which ends the text.
  buffer.resize(std::min(buffer.size(), buffer.find('\0')));
  return buffer;
}

GbkText utf16_bytes_to_text_steps(const ByteSet& bytes) {
  const std::u16string_view units = utf16_units_of(bytes);
  const std::int32_t size = wide_size(win32::CP_GBK, win32::WC_COMPOSITECHECK, units);
  if (size <= 0) return {};
  ByteSet buffer = zero_bytes(size);
  win32::WideCharToMultiByte(win32::CP_GBK, win32::WC_COMPOSITECHECK, units.data(),
                             static_cast<std::int32_t>(units.size()),
                             reinterpret_cast<char*>(buffer.data()), size, nullptr, nullptr);
  return bytes_read_value(buffer, BYTES_KIND_TEXT);
}

}  // namespace lilan::detail
