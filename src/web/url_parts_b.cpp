/*
 * Binds the second WinInet module's URL routines to the shared steps in url_rules. Each step gets
 * text_between_b or url_host_b, so this module never calls the first module's routines.
 */
#include "web/url_parts_b.h"

#include "web/marker_texts_b.h"
#include "web/url_rules.h"

namespace lilan {

GbkText url_host_b(std::string_view url, OptionalArg<bool> main_domain,
                   OptionalArg<bool> keep_port) {
  return detail::url_host_steps(url, main_domain, keep_port, text_between_b);
}

// Passing url_host_b keeps the port parsing inside this module's own marker routine.
std::int32_t url_port_b(std::string_view url) { return detail::url_port_steps(url, url_host_b); }

GbkText url_path_b(std::string_view url) { return detail::url_path_steps(url, url_host_b); }

}  // namespace lilan
