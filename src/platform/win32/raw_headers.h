// The response headers as both Windows HTTP libraries hand them out raw: the status line and
// each header line ended by CR LF, then an empty line.
#pragma once

#include <string>

#include "platform/win32/http_transport.h"

namespace lilan::platform {

std::string raw_headers_crlf(const HttpExchange& exchange);

}  // namespace lilan::platform
