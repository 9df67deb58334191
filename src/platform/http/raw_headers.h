// The response headers as both Windows HTTP libraries hand them out raw: the status line and
// each header line ended by CR LF, then an empty line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/http_transport.h"

namespace lilan::platform {

std::string raw_headers_crlf(const HttpExchange& exchange);

// The name before a header line's first colon, without surrounding blanks; empty without a
// colon.
std::string_view header_name(std::string_view line);
// The value after the colon of the first line whose name is `name` (ASCII case ignored),
// without surrounding blanks; nullopt when no line has that name.
std::optional<std::string_view> header_value(const std::vector<std::string>& lines,
                                             std::string_view name);

// The body size the final response announces in its first Content-Length line, as both
// libraries give it for that header with the number flag: a plain decimal that fits 32 bits,
// or nothing.
std::optional<std::uint32_t> content_length_number(const HttpExchange& exchange);

}  // namespace lilan::platform
