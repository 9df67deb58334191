// The first WinInet module's URL routines: host, port and object name for WinInet's calls,
// taken from the text alone (http and https, an optional port, path and query).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace lilan {

// Lower-case; main_domain keeps the last two labels, keep_port the ":" and port.
GbkText url_host(std::string_view url, OptionalArg<bool> main_domain = {},
                 OptionalArg<bool> keep_port = {});
// The port written in the URL, else 443 for a URL that begins with "https", else 80.
std::int32_t url_port(std::string_view url);
// From the first "/" after the host to the end, in the URL's own case; "/" when there is none.
GbkText url_path(std::string_view url);

}  // namespace lilan
