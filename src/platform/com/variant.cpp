/*
 * Implements the conversions between Variant kinds. Strings stay UTF-16 inside, numbers are
 * written the way Windows writes doubles and read back only as plain decimals, and booleans map to
 * -1 and 0. An object converts through its default value, which must itself be a plain value, so
 * conversion passes through at most one object. variant_to_text builds on the string conversion to
 * produce GBK.
 */
#include "platform/com/variant.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/ascii_text.h"
#include "platform/gbk_utf16.h"

namespace lilan::platform {

namespace {

// Widening each byte is right only for ASCII, which is all the number formatting here produces.
std::u16string ascii_to_utf16(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

// Windows writes doubles with 15 significant digits: integers below 10^15 in full, larger
// and tiny magnitudes with an exponent ("1E+21", "1.5E-07").
std::u16string number_text(double number) {
  if (std::isnan(number)) return u"NaN";
  if (std::isinf(number)) return number > 0 ? u"Infinity" : u"-Infinity";
  // Handled apart so that -0 writes as "0", where %G would give "-0".
  if (number == 0) return u"0";
  char buffer[32];
  // %.15G rounds to 15 significant digits and drops trailing zeros: 0.1 + 0.2 gives "0.3", and
  // 1e21 gives "1E+21".
  std::snprintf(buffer, sizeof buffer, "%.15G", number);
  return ascii_to_utf16(buffer);
}

// A decimal number, as a string converts to one: no hexadecimal, infinity or NaN spellings.
std::optional<double> parse_number(const std::u16string& text) {
  std::string ascii;
  for (char16_t unit : text) {
    // Any non-ASCII unit, such as a full-width digit, makes the text not a number.
    if (unit > 0x7F) return std::nullopt;
    ascii.push_back(static_cast<char>(unit));
  }
  const std::string trimmed(trim_blanks(ascii));
  // The character filter rules out "0x1F", "inf" and "nan" before strtod sees them; an empty or
  // all-blank text fails rather than reading as 0.
  if (trimmed.empty() || trimmed.find_first_not_of("0123456789+-.eE") != std::string::npos) {
    return std::nullopt;
  }
  char* end = nullptr;
  const double number = std::strtod(trimmed.c_str(), &end);
  // strtod must consume the whole text, so "1-2" (which stops after 1) is refused, as is "1e".
  if (end != trimmed.c_str() + trimmed.size()) return std::nullopt;
  return number;
}

// An object converts through its default value, which is never an object itself.
std::optional<Variant> default_value_of(const Variant& value) {
  const ComObject* object = value.as_object();
  if (object == nullptr || object->empty()) return std::nullopt;
  auto plain = object->get()->default_value();
  // A default value that is itself an object is refused, which stops conversion from passing
  // through a second object.
  if (!plain || plain->kind() == Variant::Kind::Object) return std::nullopt;
  return plain;
}

}  // namespace

Variant::Variant(std::string_view gbk) : value_(gbk_to_utf16(gbk)) {}

std::optional<std::u16string> variant_change_to_string(const Variant& value) {
  switch (value.kind()) {
    case Variant::Kind::Empty:
    case Variant::Kind::Null:
      return std::u16string();
    case Variant::Kind::Int32:
      return ascii_to_utf16(std::to_string(*value.as_int32()));
    case Variant::Kind::Double:
      return number_text(*value.as_double());
    case Variant::Kind::Bool:
      return *value.as_bool() ? u"-1" : u"0";
    case Variant::Kind::String:
      return *value.as_string();
    case Variant::Kind::Object: {
      const auto plain = default_value_of(value);
      return plain ? variant_change_to_string(*plain) : std::nullopt;
    }
    case Variant::Kind::Bytes:
      break;
  }
  return std::nullopt;
}

std::optional<double> variant_change_to_number(const Variant& value) {
  switch (value.kind()) {
    case Variant::Kind::Empty:
      return 0.0;
    case Variant::Kind::Int32:
      return *value.as_int32();
    case Variant::Kind::Double:
      return *value.as_double();
    case Variant::Kind::Bool:
      return *value.as_bool() ? -1.0 : 0.0;
    case Variant::Kind::String:
      return parse_number(*value.as_string());
    case Variant::Kind::Object: {
      const auto plain = default_value_of(value);
      return plain ? variant_change_to_number(*plain) : std::nullopt;
    }
    case Variant::Kind::Null:
    case Variant::Kind::Bytes:
      break;
  }
  return std::nullopt;
}

std::optional<std::int32_t> variant_change_to_int32(const Variant& value) {
  const auto number = variant_change_to_number(value);
  if (!number) return std::nullopt;
  // nearbyint follows the current rounding mode, which by default rounds halves to even: 2.5 gives
  // 2, 3.5 gives 4.
  const double rounded = std::nearbyint(*number);
  // Written as a negated range test so that NaN, which fails every comparison, is refused too.
  if (!(rounded >= INT32_MIN && rounded <= INT32_MAX)) return std::nullopt;
  return static_cast<std::int32_t>(rounded);
}

std::optional<bool> variant_change_to_bool(const Variant& value) {
  // An object is reduced to its default value first. A string then matches "true" or "false" by
  // ascii_iequals before being read as a number, so "1" is true, while "abc" and Null fail.
  if (const auto plain = default_value_of(value)) return variant_change_to_bool(*plain);
  if (const auto* text = value.as_string()) {
    if (ascii_iequals(*text, "true")) return true;
    if (ascii_iequals(*text, "false")) return false;
  }
  const auto number = variant_change_to_number(value);
  if (!number) return std::nullopt;
  return *number != 0;
}

void variant_assign(Variant& target, const Variant& value) { target = value; }

GbkText variant_to_text(const Variant& value) {
  const auto text = variant_change_to_string(value);
  if (!text) return {};
  // A text ends at its first NUL; a COM string may hold one anywhere.
  const std::u16string_view units(*text);
  // Cutting before converting means a text of "ab", NUL, "cd" yields GBK "ab".
  return utf16_to_gbk(units.substr(0, units.find(u'\0')));
}

void variant_copy(Variant& destination, const Variant& source) { destination = source; }

void variant_clear(Variant& value) { value = Variant(); }

}  // namespace lilan::platform
