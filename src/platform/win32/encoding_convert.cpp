#include "platform/win32/encoding_convert.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <initializer_list>
#include <optional>
#include <string>

#include "platform/ascii_text.h"
#include "platform/win32/gbk_converter.h"

namespace lilan::platform {
namespace {

enum class Encoding { gbk, utf8 };

std::optional<Encoding> encoding_named(std::string_view name) {
  for (const std::string_view gbk : {"GBK", "GB2312", "CP936"}) {
    if (ascii_iequals(name, gbk)) return Encoding::gbk;
  }
  if (ascii_iequals(name, "UTF-8")) return Encoding::utf8;
  return std::nullopt;
}

// The shared converter stops at the first byte or character the table lacks while this lives,
// where the Windows conversions substitute; its own callbacks come back afterwards.
class StrictConversion {
 public:
  explicit StrictConversion(UConverter* converter) : converter_(converter) {
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter_, UCNV_TO_U_CALLBACK_STOP, nullptr, &to_unicode_,
                        &to_unicode_context_, &error);
    ucnv_setFromUCallBack(converter_, UCNV_FROM_U_CALLBACK_STOP, nullptr, &from_unicode_,
                          &from_unicode_context_, &error);
  }
  ~StrictConversion() {
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter_, to_unicode_, to_unicode_context_, nullptr, nullptr, &error);
    ucnv_setFromUCallBack(converter_, from_unicode_, from_unicode_context_, nullptr, nullptr,
                          &error);
  }
  StrictConversion(const StrictConversion&) = delete;
  StrictConversion& operator=(const StrictConversion&) = delete;

 private:
  UConverter* converter_;
  UConverterToUCallback to_unicode_ = nullptr;
  const void* to_unicode_context_ = nullptr;
  UConverterFromUCallback from_unicode_ = nullptr;
  const void* from_unicode_context_ = nullptr;
};

std::optional<std::u16string> decode_gbk(const ByteSet& bytes) {
  UConverter* converter = gbk_converter();
  if (converter == nullptr) return std::nullopt;
  const StrictConversion strict(converter);
  // Every GBK character is one UTF-16 unit, so the bytes' count is room enough.
  std::u16string units(bytes.size(), u'\0');
  UErrorCode error = U_ZERO_ERROR;
  const std::int32_t length = ucnv_toUChars(
      converter, units.data(), static_cast<std::int32_t>(units.size()),
      reinterpret_cast<const char*>(bytes.data()), static_cast<std::int32_t>(bytes.size()), &error);
  if (U_FAILURE(error)) return std::nullopt;
  units.resize(static_cast<std::size_t>(length));
  return units;
}

std::optional<ByteSet> encode_gbk(std::u16string_view units) {
  UConverter* converter = gbk_converter();
  if (converter == nullptr) return std::nullopt;
  const StrictConversion strict(converter);
  // At most two bytes for each unit: GBK holds nothing outside the BMP.
  ByteSet bytes(units.size() * 2);
  UErrorCode error = U_ZERO_ERROR;
  const std::int32_t length = ucnv_fromUChars(converter, reinterpret_cast<char*>(bytes.data()),
                                              static_cast<std::int32_t>(bytes.size()), units.data(),
                                              static_cast<std::int32_t>(units.size()), &error);
  if (U_FAILURE(error)) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(length));
  return bytes;
}

// Ill-formed UTF-8 (a stray byte, an overlong form, a surrogate) fails rather than being
// replaced.
std::optional<std::u16string> decode_utf8(const ByteSet& bytes) {
  // A UTF-8 sequence never yields more UTF-16 units than it has bytes.
  std::u16string units(bytes.size(), u'\0');
  std::int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strFromUTF8(units.data(), static_cast<std::int32_t>(units.size()), &length,
                reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::int32_t>(bytes.size()), &error);
  if (U_FAILURE(error)) return std::nullopt;
  units.resize(static_cast<std::size_t>(length));
  return units;
}

std::optional<ByteSet> encode_utf8(std::u16string_view units) {
  // Three bytes for each unit covers a surrogate pair too, which takes four for two units.
  ByteSet bytes(units.size() * 3);
  std::int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strToUTF8(reinterpret_cast<char*>(bytes.data()), static_cast<std::int32_t>(bytes.size()),
              &length, units.data(), static_cast<std::int32_t>(units.size()), &error);
  if (U_FAILURE(error)) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(length));
  return bytes;
}

std::optional<ByteSet> convert(const ByteSet& bytes, Encoding from, Encoding to) {
  const auto units = from == Encoding::gbk ? decode_gbk(bytes) : decode_utf8(bytes);
  if (!units) return std::nullopt;
  return to == Encoding::gbk ? encode_gbk(*units) : encode_utf8(*units);
}

}  // namespace

ByteSet encoding_convert(const ByteSet& bytes, std::string_view from, std::string_view to,
                         bool* succeeded) {
  const auto source = encoding_named(from);
  const auto target = encoding_named(to);
  std::optional<ByteSet> converted;
  if (source && target) converted = convert(bytes, *source, *target);
  if (succeeded != nullptr) *succeeded = converted.has_value();
  return converted.value_or(ByteSet{});
}

}  // namespace lilan::platform
