// Windows compares class, property and message names without regard to ASCII case; the
// registries key them by this folded form. Bytes of 0x80 and above are left as they are.
#pragma once

#include <string>
#include <string_view>

namespace lilan::platform {

inline std::string ascii_folded_name(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

}  // namespace lilan::platform
