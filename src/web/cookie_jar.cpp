#include "web/cookie_jar.h"

#include <unordered_set>

#include "text/text_array.h"
#include "text/text_ops.h"
#include "web/cookie_items.h"

namespace lilan {

GbkText merge_cookies(GbkText* jar, GbkText* received) {
  // Both texts lose their spaces in the caller's variables too (an omitted one reads as empty).
  const GbkText jar_text = text_remove_spaces(jar != nullptr ? *jar : GbkText());
  const GbkText received_text = text_remove_spaces(received != nullptr ? *received : GbkText());
  if (jar != nullptr) *jar = jar_text;
  if (received != nullptr) *received = received_text;
  const TextArray stored = text_split(jar_text, ";");
  TextArray list = detail::received_cookie_items(received_text);
  // The names in the list as it grows: the same answer as asking cookie_name_present of the
  // list, without reading every item's name again for each stored item.
  std::unordered_set<GbkText> names;
  for (const GbkText& item : list.items()) names.insert(cookie_name(item));
  for (const GbkText& item : stored.items()) {
    if (names.insert(cookie_name(item)).second) list.append(item);
  }
  GbkText merged;
  for (const GbkText& item : list.items()) {
    if (text_right(item, 8) != "=deleted") merged.append(item).append("; ");
  }
  merged = dedupe_joined_items(text_left(merged, text_length(merged) - 2), "; ");
  if (jar != nullptr) *jar = merged;
  return merged;
}

GbkText cookie_name(std::string_view item) { return detail::cookie_item_name(item); }

GbkText cookie_value(std::string_view item) {
  const std::int32_t equals = text_find(item, "=");
  if (equals == -1) return {};
  return text_right(item, text_length(item) - equals);
}

bool cookie_name_present(const TextArray& items, std::string_view name) {
  return detail::cookie_item_name_present(items, name, cookie_name);
}

GbkText dedupe_joined_items(std::string_view text, std::string_view separator) {
  const TextArray items = text_split(text, separator);
  TextArray seen;
  GbkText out;
  for (const GbkText& item : items.items()) {
    if (find_text_in_array(seen, item) == -1) {
      seen.append(item);
      out.append(item).append(separator);
    }
  }
  return text_left(out, text_length(out) - text_length(separator));
}

std::int32_t find_text_in_array(const TextArray& items, std::string_view text) {
  for (std::int32_t i = 1; i <= items.count(); ++i) {
    if (text_compare(items.at(i), text) == 0) return i;
  }
  return -1;
}

}  // namespace lilan
