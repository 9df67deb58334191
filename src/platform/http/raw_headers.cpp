/*
 * Reads what an exchange received: it rebuilds the header block with CRLF ends, looks a header up
 * by name ignoring ASCII case, and parses Content-Length.
 */
#include "platform/http/raw_headers.h"

#include <charconv>

#include "platform/ascii_text.h"

namespace lilan::platform {

std::string raw_headers_crlf(const HttpExchange& exchange) {
  std::string text = exchange.status_line() + "\r\n";
  for (const std::string& line : exchange.header_lines()) text += line + "\r\n";
  // The blank line ends the block, so a reply without headers gives "status\r\n\r\n".
  return text + "\r\n";
}

std::string_view header_name(std::string_view line) {
  const auto colon = line.find(':');
  return colon == std::string_view::npos ? std::string_view{} : trim_blanks(line.substr(0, colon));
}

std::optional<std::string_view> header_value(const std::vector<std::string>& lines,
                                             std::string_view name) {
  for (const std::string& line : lines) {
    // The first matching line wins, and later lines with the same name are never seen.
    if (ascii_iequals(header_name(line), name)) {
      return trim_blanks(std::string_view(line).substr(line.find(':') + 1));
    }
  }
  return std::nullopt;
}

std::optional<std::uint32_t> content_length_number(const HttpExchange& exchange) {
  const auto value = header_value(exchange.header_lines(), "Content-Length");
  if (!value) return std::nullopt;
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
  // Rejects a sign, trailing text such as "12 bytes", and anything above 4294967295, which
  // from_chars reports as out of range.
  if (error != std::errc() || end != value->data() + value->size()) return std::nullopt;
  return number;
}

}  // namespace lilan::platform
