// The fields of a URL query or an application/x-www-form-urlencoded body.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lilan::tools {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// Names and values in order, percent-decoded, "+" read as a space; nothing when a "%" is not
// followed by two hexadecimal digits.
std::optional<FormFields> parse_form(std::string_view text);
// The query of a request target: what follows its first "?", "" when it has none.
std::string_view query_of(std::string_view target);

// The value of the first field of that name.
std::optional<std::string> form_value(const FormFields& fields, std::string_view name);
std::size_t form_count(const FormFields& fields, std::string_view name);

}  // namespace lilan::tools
