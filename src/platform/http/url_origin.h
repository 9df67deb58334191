// The origin of an absolute URL, which decides where the engine lets a caller's credentials,
// cookies and body go when it follows a redirect.
#pragma once

#include <string>

namespace lilan::platform {

struct UrlOrigin {
  // "scheme://host[:port]/", lowered where case does not count and without the scheme's own
  // port, as a Referer names an origin; empty when the URL names none.
  std::string text;
  // The zone of an IPv6 address, as written: the same address on another link is another
  // host. It names an interface of this machine, so `text`, which goes to servers, leaves it out.
  std::string zone;

  bool operator==(const UrlOrigin&) const = default;
};

UrlOrigin url_origin(const std::string& url);

}  // namespace lilan::platform
