// The second WinInet module's URL routines, as url_host, url_port and url_path.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace lilan {

GbkText url_host_b(std::string_view url, OptionalArg<bool> main_domain = {},
                   OptionalArg<bool> keep_port = {});
std::int32_t url_port_b(std::string_view url);
GbkText url_path_b(std::string_view url);

}  // namespace lilan
