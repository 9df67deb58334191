/*
 * Member names match through ASCII case folding, the base default_value gives no value, and the
 * free functions copy, release and test a ComObject's shared hold on its component.
 */
#include "platform/com/com_object.h"

#include "platform/ascii_text.h"
#include "platform/com/variant.h"

namespace lilan::platform {

bool member_name_is(std::string_view name, std::string_view expected) {
  return ascii_iequals(name, expected);
}

std::optional<Variant> ComComponent::default_value() { return std::nullopt; }

void com_object_copy(ComObject& destination, const ComObject& source) { destination = source; }

void com_object_clear(ComObject& holder) { holder.reset(); }

bool com_object_is_empty(const ComObject& holder) { return holder.empty(); }

}  // namespace lilan::platform
