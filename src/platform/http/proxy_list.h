// The proxy lists that WinInet and WinHttp sessions take.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lilan::platform {

struct ProxyChoice {
  std::optional<std::string> http;   // "host:port" for http URLs; none: direct
  std::optional<std::string> https;  // the same for https URLs
};

// "http=host:port https=host:port" (separated by spaces or ";"), or a bare "host:port" that
// serves every scheme.
ProxyChoice read_proxy_list(std::string_view list);

}  // namespace lilan::platform
