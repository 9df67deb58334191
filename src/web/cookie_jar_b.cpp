#include "web/cookie_jar_b.h"

#include "web/cookie_items.h"

namespace lilan {

GbkText merge_cookies_b(GbkText* jar, GbkText* received) {
  GbkText local_jar;
  GbkText local_received;
  GbkText& jar_text = jar != nullptr ? *jar : local_jar;
  GbkText& received_text = received != nullptr ? *received : local_received;
  jar_text = detail::merge_received_first(jar_text, received_text, cookie_name_b);
  return jar_text;
}

GbkText cookie_name_b(std::string_view item) { return detail::cookie_item_name(item); }

bool cookie_name_present_b(const TextArray& items, std::string_view name) {
  return detail::cookie_item_name_present(items, name, cookie_name_b);
}

}  // namespace lilan
