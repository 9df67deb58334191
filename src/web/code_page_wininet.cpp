/*
 * Forwards both routines to the shared steps. utf8_text_to_gbk reads the text as UTF-8, the
 * default, and writes code page 936.
 */
#include "web/code_page_wininet.h"

#include "web/code_page_steps.h"

namespace lilan {

ByteSet multibyte_to_utf16(const GbkText& text, OptionalArg<std::int32_t> code_page) {
  return detail::multibyte_to_utf16_steps(text, code_page);
}

GbkText utf16_to_multibyte(const ByteSet& bytes, OptionalArg<std::int32_t> code_page) {
  return detail::utf16_to_multibyte_steps(bytes, code_page);
}

GbkText utf8_text_to_gbk(const GbkText& text) {
  constexpr std::int32_t kGbk = 936;
  return utf16_to_multibyte(multibyte_to_utf16(text), kGbk);
}

}  // namespace lilan
