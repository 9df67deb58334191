/*
 * Joins the status line and each header line with CR LF; the final CR LF adds the empty line that
 * ends the block.
 */
#include "platform/win32/raw_headers.h"

namespace lilan::platform {

std::string raw_headers_crlf(const HttpExchange& exchange) {
  std::string text = exchange.status_line() + "\r\n";
  for (const std::string& line : exchange.header_lines()) text += line + "\r\n";
  return text + "\r\n";
}

}  // namespace lilan::platform
