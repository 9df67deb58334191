/*
 * Converts GBK texts to the UTF-16 bytes WinHttp takes, and back; the way back uses the shared GBK
 * step.
 */
#include "web/code_page_winhttp.h"

#include "platform/win32/code_pages.h"
#include "text/byte_set_ops.h"
#include "web/code_page_steps.h"
#include "text/text_ops.h"

namespace lilan {

ByteSet text_to_utf16_bytes(const GbkText& text, OptionalArg<bool> drop_terminator) {
  if (text_compare(text, "") == 0) return {};
  const std::int32_t units =
      win32::MultiByteToWideChar(win32::CP_GBK, 0, text.c_str(), -1, nullptr, 0);
  // units includes the zero unit, because the source length is -1, so the buffer ends with it.
  std::u16string buffer(static_cast<std::size_t>(units), u'\0');
  win32::MultiByteToWideChar(win32::CP_GBK, 0, text.c_str(), -1, buffer.data(), units);
  ByteSet bytes = detail::utf16_bytes_of(buffer, buffer.size() * 2);
  // Drops that zero unit's 2 bytes: "ab" gives 6 bytes, then 4.
  if (drop_terminator.value_or(false)) bytes = bytes_left(bytes, bytes_length(bytes) - 2);
  return bytes;
}

GbkText utf16_bytes_to_text(const ByteSet& bytes) {
  return detail::utf16_bytes_to_text_steps(bytes);
}

}  // namespace lilan
