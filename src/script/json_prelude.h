// The script every new JSON engine runs first: the member counter, and the JSON functions the
// document relies on for engines that lack them.
#pragma once

#include <string_view>

namespace lilan {

extern const std::string_view JSON_PRELUDE_SCRIPT;

}  // namespace lilan
