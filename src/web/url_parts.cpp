/*
 * Binds the first WinInet module's URL routines to the shared steps in url_rules. Each step gets
 * this module's text_between or url_host, so port and path come from the same host parsing.
 */
#include "web/url_parts.h"

#include "web/marker_texts.h"
#include "web/url_rules.h"

namespace lilan {

GbkText url_host(std::string_view url, OptionalArg<bool> main_domain, OptionalArg<bool> keep_port) {
  return detail::url_host_steps(url, main_domain, keep_port, text_between);
}

// url_host is passed so the port is read from the host with its port kept.
std::int32_t url_port(std::string_view url) { return detail::url_port_steps(url, url_host); }

GbkText url_path(std::string_view url) { return detail::url_path_steps(url, url_host); }

}  // namespace lilan
