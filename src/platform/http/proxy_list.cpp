/*
 * Splits a proxy list on spaces and semicolons, reads an optional "scheme=" prefix on each entry,
 * and stores the address for http, https or both, with a later entry replacing an earlier one.
 */
#include "platform/http/proxy_list.h"

#include <algorithm>

namespace lilan::platform {

ProxyChoice read_proxy_list(std::string_view list) {
  ProxyChoice choice;
  while (!list.empty()) {
    const auto start = list.find_first_not_of(" ;");
    if (start == std::string_view::npos) break;
    list.remove_prefix(start);
    // The last entry has no separator after it, so the npos is clamped to the list's length.
    const auto end = std::min(list.find_first_of(" ;"), list.size());
    std::string_view entry = list.substr(0, end);
    list.remove_prefix(end);

    std::string_view scheme;
    if (const auto equals = entry.find('='); equals != std::string_view::npos) {
      scheme = entry.substr(0, equals);
      entry.remove_prefix(equals + 1);
    }
    if (entry.starts_with("http://")) entry.remove_prefix(7);
    if (entry.empty()) continue;
    // An entry naming any other scheme sets neither field.
    if (scheme.empty() || scheme == "http") choice.http = std::string(entry);
    if (scheme.empty() || scheme == "https") choice.https = std::string(entry);
  }
  return choice;
}

}  // namespace lilan::platform
