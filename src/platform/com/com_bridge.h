// The COM bridge: components created by ProgID, their members called by name. Names are ASCII;
// texts cross as GBK and reach components as UTF-16. No call throws: a failure gives the empty
// result of the call ("", 0, false, an empty ComObject or Variant).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "platform/com/com_object.h"
#include "platform/com/variant.h"
#include "platform/types.h"

namespace lilan::platform {

namespace detail {
std::optional<Variant> com_invoke(const ComObject& object, std::string_view method,
                                  std::span<const Variant> args);
std::optional<Variant> com_read(const ComObject& object, std::string_view property,
                                std::span<const Variant> args);
GbkText result_text(const std::optional<Variant>& result);
double result_number(const std::optional<Variant>& result);
bool result_bool(const std::optional<Variant>& result);
ComObject result_object(const std::optional<Variant>& result);

template <typename... Args>
std::array<Variant, sizeof...(Args)> arguments(const Args&... args) {
  return {Variant(args)...};
}
}  // namespace detail

// Creates the component registered under the ProgID (any case); on success the holder's previous
// component is released and replaced, on failure the holder is unchanged.
bool com_object_create(ComObject& holder, std::string_view prog_id);

// Writes a property; false when the component refuses it.
bool com_set_property(const ComObject& object, std::string_view name, const Variant& value);

// Arguments of the calls below are anything a Variant is made from: int32, double, bool, a GBK
// text, a ByteSet, a ComObject or a Variant.

// Calls a method and drops its result.
template <typename... Args>
void com_call(const ComObject& object, std::string_view method, const Args&... args) {
  detail::com_invoke(object, method, detail::arguments(args...));
}
// Calls a method; its result as GBK text by the standard conversion, "" on failure.
template <typename... Args>
GbkText com_call_text(const ComObject& object, std::string_view method, const Args&... args) {
  return detail::result_text(detail::com_invoke(object, method, detail::arguments(args...)));
}
// Calls a method; its result as a double, 0 on failure.
template <typename... Args>
double com_call_number(const ComObject& object, std::string_view method, const Args&... args) {
  return detail::result_number(detail::com_invoke(object, method, detail::arguments(args...)));
}
// Calls a method; its result as a bool, false on failure.
template <typename... Args>
bool com_call_bool(const ComObject& object, std::string_view method, const Args&... args) {
  return detail::result_bool(detail::com_invoke(object, method, detail::arguments(args...)));
}
// Calls a method; the object it returns, empty on failure or when the result is no object.
template <typename... Args>
ComObject com_call_object(const ComObject& object, std::string_view method, const Args&... args) {
  return detail::result_object(detail::com_invoke(object, method, detail::arguments(args...)));
}
// Calls a method; its result as it came, empty on failure.
template <typename... Args>
Variant com_call_variant(const ComObject& object, std::string_view method, const Args&... args) {
  return detail::com_invoke(object, method, detail::arguments(args...)).value_or(Variant());
}

// Property reads; the arguments are the index of an indexed property such as "Item".
template <typename... Args>
GbkText com_get_text_property(const ComObject& object, std::string_view name,
                              const Args&... index) {
  return detail::result_text(detail::com_read(object, name, detail::arguments(index...)));
}
template <typename... Args>
double com_get_number_property(const ComObject& object, std::string_view name,
                               const Args&... index) {
  return detail::result_number(detail::com_read(object, name, detail::arguments(index...)));
}
template <typename... Args>
ComObject com_get_object_property(const ComObject& object, std::string_view name,
                                  const Args&... index) {
  return detail::result_object(detail::com_read(object, name, detail::arguments(index...)));
}
template <typename... Args>
Variant com_get_variant_property(const ComObject& object, std::string_view name,
                                 const Args&... index) {
  return detail::com_read(object, name, detail::arguments(index...)).value_or(Variant());
}

}  // namespace lilan::platform
