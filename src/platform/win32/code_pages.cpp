#include "platform/win32/code_pages.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unorm2.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/c_handle.h"
#include "platform/gbk_converter.h"
#include "platform/gbk_utf16.h"

namespace lilan::win32 {
namespace {

using SetPtr = platform::CHandle<&uset_close>;

using platform::gbk_converter;

std::optional<std::uint32_t> supported_code_page(std::uint32_t code_page) {
  if (code_page == CP_ACP) return CP_GBK;
  if (code_page == CP_GBK || code_page == CP_UTF8) return code_page;
  return std::nullopt;
}

// Each converter below, like the base's GBK ones (platform/gbk_utf16.h), counts when target is
// null and otherwise writes, giving -1 when the capacity is too small; so a size query
// allocates nothing.

// A lead byte of a three- or four-byte sequence followed by a continuation byte that cannot
// follow it, such as ED A0 (a surrogate) or F0 80 (an overlong form).
bool lead_with_forbidden_continuation(const std::uint8_t* s, std::int32_t i, std::int32_t length) {
  if (i + 1 >= length || !U8_IS_TRAIL(s[i + 1])) return false;
  const std::uint8_t lead = s[i];
  const std::uint8_t next = s[i + 1];
  if (lead >= 0xE0 && lead <= 0xEF) return !U8_IS_VALID_LEAD3_AND_T1(lead, next);
  if (lead >= 0xF0 && lead <= 0xF4) return !U8_IS_VALID_LEAD4_AND_T1(lead, next);
  return false;
}

// Each maximal invalid subpart becomes one U+FFFD, as Windows does, with Windows' one
// difference: a lead byte and a continuation byte that cannot follow it make one U+FFFD
// together, where the subparts would be two.
std::int32_t decode_utf8(std::string_view bytes, char16_t* target, std::int32_t capacity) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  std::int32_t count = 0;
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c;
    if (lead_with_forbidden_continuation(s, i, length)) {
      c = 0xFFFD;
      i += 2;
    } else {
      U8_NEXT_OR_FFFD(s, i, length, c);
    }
    const std::int32_t units = U16_LENGTH(c);
    if (target != nullptr) {
      if (capacity - count < units) return -1;
      U16_APPEND_UNSAFE(target, count, c);
    } else {
      count += units;
    }
  }
  return count;
}

// A lone surrogate becomes U+FFFD, as Windows does.
std::int32_t encode_utf8(std::u16string_view units, char* target, std::int32_t capacity) {
  const auto length = static_cast<std::int32_t>(units.size());
  std::int32_t count = 0;
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U16_NEXT_OR_FFFD(units.data(), i, length, c);
    const std::int32_t bytes = U8_LENGTH(c);
    if (target != nullptr) {
      if (capacity - count < bytes) return -1;
      U8_APPEND_UNSAFE(target, count, c);
    } else {
      count += bytes;
    }
  }
  return count;
}

// The characters GBK stores exactly, so composition only picks a character the code page has.
const USet* gbk_repertoire() {
  static const SetPtr repertoire = [] {
    SetPtr set(uset_openEmpty());
    UErrorCode error = U_ZERO_ERROR;
    if (UConverter* converter = gbk_converter()) {
      ucnv_getUnicodeSet(converter, set.get(), UCNV_ROUNDTRIP_SET, &error);
    }
    uset_freeze(set.get());
    return set;
  }();
  return repertoire.get();
}

bool holds_combining_mark(std::u16string_view units) {
  return std::any_of(units.begin(), units.end(),
                     [](char16_t unit) { return unit >= 0x300 && u_getCombiningClass(unit) != 0; });
}

// WC_COMPOSITECHECK: a base character and the combining marks after it become the precomposed
// character where the code page has one; otherwise they stay separate characters.
std::u16string compose_for_gbk(std::u16string_view units) {
  UErrorCode error = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&error);
  if (U_FAILURE(error)) return std::u16string(units);
  const USet* repertoire = gbk_repertoire();
  std::u16string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    UChar32 base = units[i];
    while (i + 1 < units.size() && u_getCombiningClass(units[i + 1]) != 0) {
      const UChar32 composed = unorm2_composePair(nfc, base, units[i + 1]);
      if (composed < 0 || !U_IS_BMP(composed) || !uset_contains(repertoire, composed)) break;
      base = composed;
      ++i;
    }
    out.push_back(static_cast<char16_t>(base));
  }
  return out;
}

// Windows' result: the size when asked for it, 0 when the buffer is too small.
std::int32_t windows_result(std::int32_t converted) { return std::max(converted, 0); }

bool valid_call(const void* source, std::int32_t source_length, const void* target,
                std::int32_t target_capacity) {
  if (source == nullptr || source_length == 0 || source_length < -1) return false;
  if (target_capacity < 0 || (target_capacity > 0 && target == nullptr)) return false;
  return true;
}

}  // namespace

std::int32_t MultiByteToWideChar(std::uint32_t code_page, std::uint32_t /*flags*/,
                                 const char* source, std::int32_t source_length, char16_t* target,
                                 std::int32_t target_capacity) {
  const auto page = supported_code_page(code_page);
  if (!page || !valid_call(source, source_length, target, target_capacity)) return 0;
  const std::string_view bytes(source, source_length == -1
                                           ? std::strlen(source) + 1
                                           : static_cast<std::size_t>(source_length));
  char16_t* const output = target_capacity == 0 ? nullptr : target;
  return windows_result(*page == CP_UTF8
                            ? decode_utf8(bytes, output, target_capacity)
                            : platform::gbk_to_utf16_into(bytes, output, target_capacity));
}

std::int32_t WideCharToMultiByte(std::uint32_t code_page, std::uint32_t flags,
                                 const char16_t* source, std::int32_t source_length, char* target,
                                 std::int32_t target_capacity, const char* /*default_char*/,
                                 bool* /*used_default_char*/) {
  const auto page = supported_code_page(code_page);
  if (!page || !valid_call(source, source_length, target, target_capacity)) return 0;
  const std::u16string_view units(source, source_length == -1
                                              ? std::char_traits<char16_t>::length(source) + 1
                                              : static_cast<std::size_t>(source_length));
  char* const output = target_capacity == 0 ? nullptr : target;
  if (*page == CP_UTF8) return windows_result(encode_utf8(units, output, target_capacity));
  if ((flags & WC_COMPOSITECHECK) != 0 && holds_combining_mark(units)) {
    return windows_result(
        platform::utf16_to_gbk_into(compose_for_gbk(units), output, target_capacity));
  }
  return windows_result(platform::utf16_to_gbk_into(units, output, target_capacity));
}

}  // namespace lilan::win32
