#include "web/cookie_jar_b.h"

#include <unordered_set>

#include "text/text_array.h"
#include "text/text_ops.h"
#include "web/cookie_items.h"

namespace lilan {

// This module's jar keeps items that repeat an earlier one byte for byte.
GbkText merge_cookies_b(GbkText* jar, GbkText* received) {
  const GbkText jar_text = text_remove_spaces(jar != nullptr ? *jar : GbkText());
  const GbkText received_text = text_remove_spaces(received != nullptr ? *received : GbkText());
  if (jar != nullptr) *jar = jar_text;
  if (received != nullptr) *received = received_text;
  const TextArray stored = text_split(jar_text, ";");
  TextArray list = detail::received_cookie_items(received_text);
  // The names in the list as it grows, as cookie_name_present_b would find them.
  std::unordered_set<GbkText> names;
  for (const GbkText& item : list.items()) names.insert(cookie_name_b(item));
  for (const GbkText& item : stored.items()) {
    if (names.insert(cookie_name_b(item)).second) list.append(item);
  }
  GbkText merged;
  for (const GbkText& item : list.items()) {
    if (text_right(item, 8) != "=deleted") merged.append(item).append("; ");
  }
  merged = text_left(merged, text_length(merged) - 2);
  if (jar != nullptr) *jar = merged;
  return merged;
}

GbkText cookie_name_b(std::string_view item) { return detail::cookie_item_name(item); }

bool cookie_name_present_b(const TextArray& items, std::string_view name) {
  return detail::cookie_item_name_present(items, name, cookie_name_b);
}

}  // namespace lilan
