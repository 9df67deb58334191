#include "web/cookie_jar_b.h"

#include "platform/out_arg.h"
#include "text/text_array.h"
#include "web/cookie_items.h"

namespace lilan {

// This module's jar keeps items that repeat an earlier one byte for byte.
GbkText merge_cookies_b(GbkText* jar, GbkText* received) {
  const OutArg<GbkText> jar_text(jar), received_text(received);
  *jar_text = detail::merge_cookie_items(*jar_text, *received_text, cookie_name_b);
  return *jar_text;
}

GbkText cookie_name_b(std::string_view item) { return detail::cookie_item_name(item); }

bool cookie_name_present_b(const TextArray& items, std::string_view name) {
  return detail::cookie_item_name_present(items, name, cookie_name_b);
}

}  // namespace lilan
