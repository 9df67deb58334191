#include "platform/com/com_object.h"

#include <algorithm>
#include <cctype>

#include "platform/com/variant.h"

namespace lilan::platform {

bool member_name_is(std::string_view name, std::string_view expected) {
  return std::ranges::equal(name, expected, [](unsigned char a, unsigned char b) {
    return std::tolower(a) == std::tolower(b);
  });
}

std::optional<Variant> ComComponent::default_value() { return std::nullopt; }

void com_object_copy(ComObject& destination, const ComObject& source) { destination = source; }

void com_object_clear(ComObject& holder) { holder.reset(); }

bool com_object_is_empty(const ComObject& holder) { return holder.empty(); }

}  // namespace lilan::platform
