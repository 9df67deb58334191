/*
 * Carries the bridge's calls to a component and turns what comes back into plain results.
 * com_invoke and com_read answer nullopt for an empty object before dispatching by member name;
 * the result_ helpers map nullopt, or a value that fails to convert, to "", 0, false or an empty
 * ComObject.
 */
#include "platform/com/com_bridge.h"

#include "platform/com/com_registry.h"

namespace lilan::platform {

namespace detail {

std::optional<Variant> com_invoke(const ComObject& object, std::string_view method,
                                  std::span<const Variant> args) {
  if (object.empty()) return std::nullopt;
  return object.get()->call(method, args);
}

std::optional<Variant> com_read(const ComObject& object, std::string_view property,
                                std::span<const Variant> args) {
  if (object.empty()) return std::nullopt;
  return object.get()->get_property(property, args);
}

GbkText result_text(const std::optional<Variant>& result) {
  return result ? variant_to_text(*result) : GbkText();
}

double result_number(const std::optional<Variant>& result) {
  return result ? variant_change_to_number(*result).value_or(0.0) : 0.0;
}

bool result_bool(const std::optional<Variant>& result) {
  return result ? variant_change_to_bool(*result).value_or(false) : false;
}

ComObject result_object(const std::optional<Variant>& result) {
  const ComObject* object = result ? result->as_object() : nullptr;
  return object ? *object : ComObject();
}

}  // namespace detail

// The holder is assigned only after the factory returned a component, so an unknown ProgID leaves
// its previous reference in place.
bool com_object_create(ComObject& holder, std::string_view prog_id) {
  auto component = com_create_component(prog_id);
  if (!component) return false;
  holder = ComObject(std::move(component));
  return true;
}

bool com_set_property(const ComObject& object, std::string_view name, const Variant& value) {
  return !object.empty() && object.get()->set_property(name, value);
}

}  // namespace lilan::platform
