// The response headers as both Windows HTTP libraries hand them out raw: the status line and
// each header line ended by CR LF, then an empty line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/http/http_transport.h"

namespace lilan::platform {

std::string raw_headers_crlf(const HttpExchange& exchange);

// The body size the final response announces in its first Content-Length line, as both
// libraries give it for that header with the number flag: a plain decimal that fits 32 bits,
// or nothing.
std::optional<std::uint32_t> content_length_number(const HttpExchange& exchange);

}  // namespace lilan::platform
