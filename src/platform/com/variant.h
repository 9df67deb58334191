// Variant: one value crossing the COM bridge. Texts are held as UTF-16; GBK at the surface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/com/com_object.h"
#include "platform/types.h"

namespace lilan::platform {

struct VariantNull {};

class Variant {
 public:
  enum class Kind { Empty, Null, Int32, Double, Bool, String, Bytes, Object };

  Variant() = default;
  Variant(std::int32_t value) : value_(value) {}
  Variant(double value) : value_(value) {}
  Variant(bool value) : value_(value) {}
  Variant(VariantNull value) : value_(value) {}
  // A GBK text becomes a UTF-16 string.
  Variant(const char* gbk) : Variant(std::string_view(gbk)) {}
  Variant(const std::string& gbk) : Variant(std::string_view(gbk)) {}
  Variant(std::string_view gbk);
  Variant(std::u16string utf16) : value_(std::move(utf16)) {}
  Variant(ByteSet bytes) : value_(std::move(bytes)) {}
  Variant(ComObject object) : value_(std::move(object)) {}

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool is_empty() const { return kind() == Kind::Empty; }

  // The held value when it is of that kind, nullptr otherwise.
  const std::int32_t* as_int32() const { return std::get_if<std::int32_t>(&value_); }
  const double* as_double() const { return std::get_if<double>(&value_); }
  const bool* as_bool() const { return std::get_if<bool>(&value_); }
  const std::u16string* as_string() const { return std::get_if<std::u16string>(&value_); }
  const ByteSet* as_bytes() const { return std::get_if<ByteSet>(&value_); }
  const ComObject* as_object() const { return std::get_if<ComObject>(&value_); }

 private:
  // The order follows Kind.
  std::variant<std::monostate, VariantNull, std::int32_t, double, bool, std::u16string, ByteSet,
               ComObject>
      value_;
};

// The standard conversions between kinds; nullopt where a value has no such form.
// A string as it is; a number in decimal (integral without a fraction, otherwise up to 15
// significant digits); a boolean "-1" or "0"; null and empty "". An object converts through its
// default value; byte arrays have no text.
std::optional<std::u16string> variant_change_to_string(const Variant& value);
// Numbers as they are; a boolean -1 or 0; empty 0; a string read as a decimal number.
std::optional<double> variant_change_to_number(const Variant& value);
// A number rounded to the nearest integer (halves to even), when it fits in 32 bits.
std::optional<std::int32_t> variant_change_to_int32(const Variant& value);
// Numbers non-zero; a string "True"/"False" or a number; empty false.
std::optional<bool> variant_change_to_bool(const Variant& value);

// The target takes a copy of the value (a text as a COM string, a ByteSet as a byte array).
void variant_assign(Variant& target, const Variant& value);
// The value as GBK text by the standard conversion, up to its first NUL; "" when it has none.
GbkText variant_to_text(const Variant& value);
// The destination takes a copy of the source; an object in it is a second reference.
void variant_copy(Variant& destination, const Variant& source);
// The variant becomes empty, releasing what it held.
void variant_clear(Variant& value);

}  // namespace lilan::platform
