// Pieces of the services' JSON replies.
#pragma once

#include <string>
#include <string_view>

namespace lilan::tools {

// The UTF-8 text as a JSON string, quote marks included.
std::string json_string(std::string_view text);

// Whether the bytes are well-formed UTF-8.
bool is_utf8(std::string_view text);

}  // namespace lilan::tools
