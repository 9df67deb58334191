/*
 * Fixes the platform escaper to encode all but the unreserved characters.
 */
#include "app/percent_encoding.h"

#include "platform/http/percent_escape.h"

namespace lilan {

GbkText percent_encode_unreserved(std::string_view bytes) {
  return platform::percent_escape(bytes, platform::EscapeBytes::all_but_unreserved);
}

}  // namespace lilan
