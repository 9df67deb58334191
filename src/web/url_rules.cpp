/*
 * Takes a URL apart into host, port and path using only text operations, with positions counted
 * from 1 and -1 for not found. The host step cuts the text between the scheme and the first "/".
 * The port and path steps call back into a host routine passed in by each module. The module's
 * marker routine is used for the cut.
 */
#include "web/url_rules.h"

#include "text/text_array.h"
#include "text/text_ops.h"
#include "text/value_conversion.h"

namespace lilan::detail {
namespace {

constexpr std::string_view kHttps = "https://";
constexpr std::string_view kHttp = "http://";

// The last two dot-separated labels, a port still attached to the last one.
GbkText main_domain_of(std::string_view host) {
  // For example "a.b.c:8080" splits into "a", "b" and "c:8080", and count is 3. Labels are indexed
  // from 1, so at(2) and at(3) give "b.c:8080".
  const TextArray labels = text_split(host, ".");
  const std::int32_t count = labels.count();
  if (count < 2) return GbkText(host);
  return text_concat(labels.at(count - 1), ".", labels.at(count));
}

}  // namespace

GbkText url_host_steps(std::string_view url, OptionalArg<bool> main_domain,
                       OptionalArg<bool> keep_port, TextBetweenRoutine text_between_routine) {
  GbkText u = text_to_lower(url);
  // The trailing "/" gives the right marker even when the URL has no path, so "host.com" still
  // yields a host.
  if (text_right(u, 1) != "/") u = text_concat(u, "/");
  GbkText host;
  if (text_left(u, text_length(kHttps)) == kHttps) {
    host = text_between_routine(u, kHttps, "/", {}, {});
  } else {
    if (text_find(u, kHttp) == -1) u = text_concat(kHttp, u);
    host = text_between_routine(u, kHttp, "/", {}, {});
  }
  if (main_domain.value_or(false)) host = main_domain_of(host);
  if (keep_port.value_or(false)) return host;
  const std::int32_t colon = text_find(host, ":");
  // For "host.com:81", colon is 9 and text_left keeps 8 characters, "host.com".
  return colon == -1 ? host : text_left(host, colon - 1);
}

std::int32_t url_port_steps(std::string_view url, UrlHostRoutine url_host_routine) {
  constexpr std::int32_t kHttpsPort = 443;
  constexpr std::int32_t kHttpPort = 80;
  const GbkText host = url_host_routine(url, {}, true);
  if (text_find(host, ":") != -1) {
    // For "host.com:81" the length is 11 and the last ":" is at 9, so the right 2 characters,
    // "81", are converted.
    return value_to_int(text_right(host, text_length(host) - text_find_last(host, ":")));
  }
  // Only the first five characters are compared, so a URL with no port and no scheme gets 80.
  return text_left(text_to_lower(url), 5) == "https" ? kHttpsPort : kHttpPort;
}

GbkText url_path_steps(std::string_view url, UrlHostRoutine url_host_routine) {
  const GbkText host = url_host_routine(url, {}, {});
  const GbkText lower = text_to_lower(url);
  // host_start is the first character after the scheme. It stays 1 when the URL has none.
  std::int32_t host_start = 1;
  if (text_left(lower, text_length(kHttps)) == kHttps) {
    host_start = text_length(kHttps) + 1;
  } else if (const std::int32_t scheme = text_find(lower, kHttp); scheme != -1) {
    host_start = scheme + text_length(kHttp);
  }
  // The host is lower-case while url keeps its own case.
  const std::int32_t a = text_find(url, host, host_start, true);
  const std::int32_t b = text_find(url, "/", a);
  if (b == -1) return "/";
  return text_right(url, text_length(url) - b + 1);
}

}  // namespace lilan::detail
