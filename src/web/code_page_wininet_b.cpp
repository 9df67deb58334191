/*
 * gbk_text_to_utf8 runs the shared steps from code page 936 to 65001. utf8_bytes_to_gbk turns a
 * response body into UTF-16 through utf8_bytes_to_utf16, then into GBK through the shared step.
 */
#include "web/code_page_wininet_b.h"

#include "platform/win32/code_pages.h"
#include "web/code_page_steps.h"

namespace lilan {

ByteSet multibyte_to_utf16_b(const GbkText& text, OptionalArg<std::int32_t> code_page) {
  return detail::multibyte_to_utf16_steps(text, code_page);
}

GbkText utf16_to_multibyte_b(const ByteSet& bytes, OptionalArg<std::int32_t> code_page) {
  return detail::utf16_to_multibyte_steps(bytes, code_page);
}

GbkText gbk_text_to_utf8(const GbkText& text) {
  constexpr std::int32_t kGbk = 936;
  constexpr std::int32_t kUtf8 = 65001;
  return utf16_to_multibyte_b(multibyte_to_utf16_b(text, kGbk), kUtf8);
}

ByteSet utf8_bytes_to_utf16(const ByteSet& bytes) {
  const auto* source = reinterpret_cast<const char*>(bytes.data());
  // The length is given rather than -1, so zero bytes inside the body are converted too and no
  // zero unit is added.
  const auto length = static_cast<std::int32_t>(bytes.size());
  const std::int32_t units =
      win32::MultiByteToWideChar(win32::CP_UTF8, 0, source, length, nullptr, 0);
  // Empty bytes, or bytes that do not convert, give no bytes.
  if (units <= 0) return {};
  std::u16string buffer(static_cast<std::size_t>(units), u'\0');
  win32::MultiByteToWideChar(win32::CP_UTF8, 0, source, length, buffer.data(), units);
  return detail::utf16_bytes_of(buffer, buffer.size() * 2);
}

GbkText utf16_bytes_to_text_b(const ByteSet& bytes) {
  return detail::utf16_bytes_to_text_steps(bytes);
}

GbkText utf8_bytes_to_gbk(const ByteSet& bytes) {
  return utf16_bytes_to_text_b(utf8_bytes_to_utf16(bytes));
}

}  // namespace lilan
