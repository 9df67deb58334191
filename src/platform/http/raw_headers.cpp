#include "platform/http/raw_headers.h"

#include <charconv>

#include "platform/ascii_text.h"

namespace lilan::platform {

std::string raw_headers_crlf(const HttpExchange& exchange) {
  std::string text = exchange.status_line() + "\r\n";
  for (const std::string& line : exchange.header_lines()) text += line + "\r\n";
  return text + "\r\n";
}

std::optional<std::uint32_t> content_length_number(const HttpExchange& exchange) {
  for (const std::string& line : exchange.header_lines()) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || !ascii_iequals(trim_blanks(line.substr(0, colon)),
                                                     "Content-Length")) {
      continue;
    }
    const std::string_view value = trim_blanks(std::string_view(line).substr(colon + 1));
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
      return std::nullopt;
    }
    return number;
  }
  return std::nullopt;
}

}  // namespace lilan::platform
