/*
 * Splits urlencoded text at '&' into ordered name and value pairs, decoding each part. One bad
 * escape makes parse_form fail as a whole. Duplicates are kept: form_value returns the first and
 * form_count counts them all.
 */
#include "stand_in_services/form_fields.h"

#include <algorithm>

namespace lilan::tools {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> decode(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded += ' ';
    } else if (text[i] != '%') {
      decoded += text[i];
    } else {
      // A '%' needs two more characters; for example, "a%4" fails.
      if (text.size() - i < 3) return std::nullopt;
      const int high = hex_digit(text[i + 1]);
      const int low = hex_digit(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      decoded += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  return decoded;
}

}  // namespace

std::optional<FormFields> parse_form(std::string_view text) {
  FormFields fields;
  while (!text.empty()) {
    // On the last field find gives npos, which min turns into the text's end. The prefix removal
    // is clamped the same way, so the text becomes empty and the loop ends.
    const std::size_t end = std::min(text.find('&'), text.size());
    const std::string_view field = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    // Empty fields, as from "&&" or a trailing "&", are skipped.
    if (field.empty()) continue;
    const std::size_t equals = field.find('=');
    auto name = decode(field.substr(0, equals));
    // A field without '=' becomes a name with an empty value; for example, "a&b=1" gives ("a","")
    // and ("b","1").
    auto value =
        decode(equals == std::string_view::npos ? std::string_view{} : field.substr(equals + 1));
    if (!name || !value) return std::nullopt;
    fields.emplace_back(std::move(*name), std::move(*value));
  }
  return fields;
}

std::string_view query_of(std::string_view target) {
  const std::size_t question = target.find('?');
  return question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);
}

std::optional<std::string> form_value(const FormFields& fields, std::string_view name) {
  for (const auto& [key, value] : fields) {
    if (key == name) return value;
  }
  return std::nullopt;
}

// Counts every field of the name, duplicates included, whereas form_value stops at the first.
std::size_t form_count(const FormFields& fields, std::string_view name) {
  return static_cast<std::size_t>(
      std::ranges::count_if(fields, [name](const auto& field) { return field.first == name; }));
}

}  // namespace lilan::tools
