#include "web/cookie_items.h"

#include <unordered_set>

#include "web/text_array.h"
#include "web/text_ops.h"

namespace lilan::detail {

GbkText cookie_item_name(std::string_view item) {
  const std::int32_t equals = text_find(item, "=");
  if (equals == -1) return text_trim(item);
  return text_trim(text_left(item, equals - 1));
}

bool cookie_item_name_present(const TextArray& items, std::string_view name,
                              GbkText (*cookie_name_routine)(std::string_view)) {
  for (const GbkText& item : items.items()) {
    if (text_compare(cookie_name_routine(item), name) == 0) return true;
  }
  return false;
}

GbkText merge_received_first(GbkText* jar, GbkText* received,
                             GbkText (*cookie_name_routine)(std::string_view)) {
  const GbkText jar_text = text_remove_spaces(jar != nullptr ? *jar : GbkText());
  const GbkText received_text = text_remove_spaces(received != nullptr ? *received : GbkText());
  if (jar != nullptr) *jar = jar_text;
  if (received != nullptr) *received = received_text;
  const TextArray stored = text_split(jar_text, ";");
  TextArray list = text_split(received_text, ";");
  // The names in the list as it grows: the same answer as asking cookie_name_present of the
  // list, without reading every item's name again for each stored item.
  std::unordered_set<GbkText> names;
  for (const GbkText& item : list.items()) names.insert(cookie_name_routine(item));
  for (const GbkText& item : stored.items()) {
    if (names.insert(cookie_name_routine(item)).second) list.append(item);
  }
  GbkText merged;
  for (const GbkText& item : list.items()) {
    if (text_right(item, 8) != "=deleted") merged.append(item).append("; ");
  }
  return text_left(merged, text_length(merged) - 2);
}

}  // namespace lilan::detail
