/*
 * Parses an absolute URL with libcurl's URL API and rebuilds its origin from the scheme, host and
 * any non-default port, keeping an IPv6 zone apart from the text.
 */
#include "platform/http/url_origin.h"

#include <curl/curl.h>

#include "platform/ascii_text.h"
#include "platform/c_handle.h"

namespace lilan::platform {

UrlOrigin url_origin(const std::string& url) {
  const CHandle<&curl_url_cleanup> parts(curl_url());
  if (!parts || curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
  auto part = [&parts](CURLUPart which) {
    char* text = nullptr;
    std::string value;
    if (curl_url_get(parts.get(), which, &text, CURLU_NO_DEFAULT_PORT) == CURLUE_OK) value = text;
    curl_free(text);
    return value;
  };
  const std::string scheme = part(CURLUPART_SCHEME);
  const std::string host = part(CURLUPART_HOST);
  const std::string port = part(CURLUPART_PORT);
  if (scheme.empty() || host.empty()) return {};
  return {.text = ascii_lowercase(scheme) + "://" + ascii_lowercase(host) +
                  (port.empty() ? "" : ":") + port + "/",
          .zone = part(CURLUPART_ZONEID)};
}

}  // namespace lilan::platform
