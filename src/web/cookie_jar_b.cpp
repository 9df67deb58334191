#include "web/cookie_jar_b.h"

#include "web/cookie_items.h"

namespace lilan {

GbkText merge_cookies_b(GbkText* jar, GbkText* received) {
  GbkText merged = detail::merge_received_first(jar, received, cookie_name_b);
  if (jar != nullptr) *jar = merged;
  return merged;
}

GbkText cookie_name_b(std::string_view item) { return detail::cookie_item_name(item); }

bool cookie_name_present_b(const TextArray& items, std::string_view name) {
  return detail::cookie_item_name_present(items, name, cookie_name_b);
}

}  // namespace lilan
