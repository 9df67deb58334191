#include "platform/gbk_utf16.h"

#include <unicode/ucnv.h>

#include <algorithm>

#include "platform/gbk_bytes.h"
#include "platform/gbk_converter.h"

namespace lilan::platform {
namespace {

// Every character of code page 936 is one UTF-16 unit: a lead byte with a trail byte makes
// one, and every other byte (a lone or broken lead byte included) makes one of its own. So the
// size needs no decoding.
std::int32_t count_gbk_units(std::string_view bytes) {
  std::int32_t units = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i, ++units) {
    if (is_gbk_lead_byte(bytes[i]) && i + 1 < bytes.size() && is_gbk_trail_byte(bytes[i + 1])) ++i;
  }
  return units;
}

// The first lead byte from `from` on that ends its text: the last byte, or the one before the
// NUL that ends a text. Windows decodes it to "?", where the converter would give U+FFFD.
std::size_t lead_ending_text(std::string_view bytes, std::size_t from) {
  for (std::size_t i = from; i < bytes.size(); ++i) {
    if (!is_gbk_lead_byte(bytes[i])) continue;
    if (i + 1 == bytes.size() || bytes[i + 1] == '\0') return i;
    if (is_gbk_trail_byte(bytes[i + 1])) ++i;
  }
  return std::string_view::npos;
}

}  // namespace

std::int32_t gbk_to_utf16_into(std::string_view gbk, char16_t* target, std::int32_t capacity) {
  if (target == nullptr) return count_gbk_units(gbk);
  UConverter* converter = gbk_converter();
  if (converter == nullptr) return -1;
  UChar* out = target;
  UChar* const end = target + capacity;
  std::size_t from = 0;
  for (;;) {
    const std::size_t lead = lead_ending_text(gbk, from);
    const std::string_view part =
        gbk.substr(from, lead == std::string_view::npos ? std::string_view::npos : lead - from);
    UErrorCode error = U_ZERO_ERROR;
    const char* in = part.data();
    // The streaming call, unlike ICU's whole-string ones, adds no NUL that Windows would not
    // write.
    ucnv_toUnicode(converter, &out, end, &in, in + part.size(), nullptr, true, &error);
    if (U_FAILURE(error)) return -1;
    if (lead == std::string_view::npos) break;
    if (out == end) return -1;
    *out++ = u'?';
    from = lead + 1;
  }
  return static_cast<std::int32_t>(out - target);
}

std::int32_t utf16_to_gbk_into(std::u16string_view utf16, char* target, std::int32_t capacity) {
  UConverter* converter = gbk_converter();
  if (converter == nullptr) return -1;
  UErrorCode error = U_ZERO_ERROR;
  const auto length = static_cast<std::int32_t>(utf16.size());
  if (target == nullptr) {
    const std::int32_t size = ucnv_fromUChars(converter, nullptr, 0, utf16.data(), length, &error);
    return error == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(error) ? size : -1;
  }
  const UChar* in = utf16.data();
  char* out = target;
  ucnv_fromUnicode(converter, &out, target + capacity, &in, in + length, nullptr, true, &error);
  return U_FAILURE(error) ? -1 : static_cast<std::int32_t>(out - target);
}

std::u16string gbk_to_utf16(std::string_view gbk) {
  // The script texts that cross to the engine are mostly ASCII: widen a leading ASCII run
  // directly and let the converter see only the rest.
  const auto ascii = static_cast<std::size_t>(
      std::find_if(gbk.begin(), gbk.end(),
                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) -
      gbk.begin());
  // A GBK byte sequence never yields more units than it has bytes.
  std::u16string units(gbk.size(), u'\0');
  std::copy(gbk.begin(), gbk.begin() + static_cast<std::ptrdiff_t>(ascii), units.begin());
  if (ascii == gbk.size()) return units;
  const std::int32_t rest = gbk_to_utf16_into(gbk.substr(ascii), units.data() + ascii,
                                              static_cast<std::int32_t>(units.size() - ascii));
  if (rest < 0) return {};
  units.resize(ascii + static_cast<std::size_t>(rest));
  return units;
}

std::string utf16_to_gbk(std::u16string_view utf16) {
  // At most two bytes for every unit: a surrogate pair becomes one "?".
  std::string bytes(utf16.size() * 2, '\0');
  bytes.resize(static_cast<std::size_t>(std::max(
      utf16_to_gbk_into(utf16, bytes.data(), static_cast<std::int32_t>(bytes.size())), 0)));
  return bytes;
}

}  // namespace lilan::platform
