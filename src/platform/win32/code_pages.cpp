#include "platform/win32/code_pages.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/unorm2.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace lilan::win32 {
namespace {

// Windows' GBK table: 0x80 is the euro sign there, unlike plain GBK.
constexpr const char* kGbkConverterName = "windows-936-2000";

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

struct SetCloser {
  void operator()(USet* set) const { uset_close(set); }
};
using SetPtr = std::unique_ptr<USet, SetCloser>;

// Windows writes its default character "?" for anything the code page lacks; ICU's own
// substitution would skip default-ignorable characters instead.
void write_question_mark(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                         UChar32, UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;
  *error = U_ZERO_ERROR;
  ucnv_cbFromUWriteBytes(args, "?", 1, 0, error);
}

ConverterPtr open_gbk_converter() {
  UErrorCode error = U_ZERO_ERROR;
  ConverterPtr converter(ucnv_open(kGbkConverterName, &error));
  if (U_FAILURE(error)) return nullptr;
  ucnv_setFromUCallBack(converter.get(), write_question_mark, nullptr, nullptr, nullptr, &error);
  return converter;
}

// One converter per thread: opening one per call costs more than most conversions.
UConverter* gbk_converter() {
  thread_local ConverterPtr converter = open_gbk_converter();
  if (converter) ucnv_reset(converter.get());
  return converter.get();
}

std::optional<std::uint32_t> supported_code_page(std::uint32_t code_page) {
  if (code_page == CP_ACP) return CP_GBK;
  if (code_page == CP_GBK || code_page == CP_UTF8) return code_page;
  return std::nullopt;
}

// Each maximal invalid subpart becomes one U+FFFD, as Windows does.
std::u16string decode_utf8(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size());
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT_OR_FFFD(s, i, length, c);
    if (U_IS_BMP(c)) {
      units.push_back(static_cast<char16_t>(c));
    } else {
      units.push_back(U16_LEAD(c));
      units.push_back(U16_TRAIL(c));
    }
  }
  return units;
}

// A lone surrogate becomes U+FFFD, as Windows does.
std::string encode_utf8(std::u16string_view units) {
  std::string bytes;
  bytes.reserve(units.size() * 3);
  const auto length = static_cast<std::int32_t>(units.size());
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U16_NEXT_OR_FFFD(units.data(), i, length, c);
    char encoded[U8_MAX_LENGTH];
    std::int32_t n = 0;
    U8_APPEND_UNSAFE(encoded, n, c);
    bytes.append(encoded, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::u16string decode_gbk(std::string_view bytes) {
  UConverter* converter = gbk_converter();
  if (converter == nullptr || bytes.empty()) return {};
  // A GBK byte sequence never yields more units than it has bytes.
  std::u16string units(bytes.size(), u'\0');
  UErrorCode error = U_ZERO_ERROR;
  const auto written = ucnv_toUChars(converter, units.data(), static_cast<int32_t>(units.size()),
                                     bytes.data(), static_cast<int32_t>(bytes.size()), &error);
  if (U_FAILURE(error) && error != U_STRING_NOT_TERMINATED_WARNING) return {};
  units.resize(static_cast<std::size_t>(written));
  return units;
}

std::string encode_gbk(std::u16string_view units) {
  UConverter* converter = gbk_converter();
  if (converter == nullptr || units.empty()) return {};
  // At most two bytes for every unit: a surrogate pair becomes one "?".
  std::string bytes(units.size() * 2, '\0');
  UErrorCode error = U_ZERO_ERROR;
  const auto written = ucnv_fromUChars(converter, bytes.data(), static_cast<int32_t>(bytes.size()),
                                       units.data(), static_cast<int32_t>(units.size()), &error);
  if (U_FAILURE(error) && error != U_STRING_NOT_TERMINATED_WARNING) return {};
  bytes.resize(static_cast<std::size_t>(written));
  return bytes;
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
template <typename Char>
std::int32_t deliver(std::basic_string_view<Char> converted, Char* target,
                     std::int32_t target_capacity) {
  const auto size = static_cast<std::int32_t>(converted.size());
  if (target_capacity == 0) return size;
  if (target_capacity < size) return 0;
  std::copy(converted.begin(), converted.end(), target);
  return size;
}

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
  const std::u16string units = *page == CP_UTF8 ? decode_utf8(bytes) : decode_gbk(bytes);
  return deliver(std::u16string_view(units), target, target_capacity);
}

std::int32_t WideCharToMultiByte(std::uint32_t code_page, std::uint32_t flags,
                                 const char16_t* source, std::int32_t source_length, char* target,
                                 std::int32_t target_capacity, const char* /*default_char*/,
                                 bool* used_default_char) {
  const auto page = supported_code_page(code_page);
  if (!page || !valid_call(source, source_length, target, target_capacity)) return 0;
  if (used_default_char != nullptr) *used_default_char = false;
  const std::u16string_view units(source, source_length == -1
                                              ? std::char_traits<char16_t>::length(source) + 1
                                              : static_cast<std::size_t>(source_length));
  std::string bytes;
  if (*page == CP_UTF8) {
    bytes = encode_utf8(units);
  } else if ((flags & WC_COMPOSITECHECK) != 0) {
    bytes = encode_gbk(compose_for_gbk(units));
  } else {
    bytes = encode_gbk(units);
  }
  return deliver(std::string_view(bytes), target, target_capacity);
}

}  // namespace lilan::win32

namespace lilan::platform {

std::u16string gbk_to_utf16(std::string_view gbk) { return win32::decode_gbk(gbk); }

std::string utf16_to_gbk(std::u16string_view utf16) { return win32::encode_gbk(utf16); }

}  // namespace lilan::platform
