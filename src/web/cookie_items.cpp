/*
 * Holds the cookie-item steps that the jars build on: item names, the filter for received items, a
 * name lookup and the WinInet merge. Each module passes in its own name routine, so its merge and
 * lookup read names its way.
 */
#include "web/cookie_items.h"

#include <unordered_set>

#include "text/text_array.h"
#include "text/text_ops.h"

namespace lilan::detail {

GbkText cookie_item_name(std::string_view item) {
  const std::int32_t equals = text_find(item, "=");
  if (equals == -1) return text_trim(item);
  // text_find counts from 1: "a=1" has "=" at 2, so the name is the 1 character before it, "a".
  return text_trim(text_left(item, equals - 1));
}

TextArray received_cookie_items(std::string_view received) {
  TextArray items;
  const TextArray all = text_split(received, ";");
  for (const GbkText& item : all.items()) {
    // The view is given length 3 so that the NUL is part of the set; the bare literal would end at
    // it.
    if (item.find_first_of(std::string_view("\r\n\0", 3)) == GbkText::npos) items.append(item);
  }
  return items;
}

bool cookie_item_name_present(const TextArray& items, std::string_view name,
                              GbkText (*cookie_name_routine)(std::string_view)) {
  for (const GbkText& item : items.items()) {
    if (text_compare(cookie_name_routine(item), name) == 0) return true;
  }
  return false;
}

GbkText merge_cookie_items(GbkText& jar, GbkText& received,
                           GbkText (*cookie_name_routine)(std::string_view)) {
  // The texts are references, so the callers' own variables lose their spaces as well.
  jar = text_remove_spaces(jar);
  received = text_remove_spaces(received);
  const TextArray stored = text_split(jar, ";");
  TextArray list = received_cookie_items(received);
  // The names in the list as it grows: the same answer as asking cookie_item_name_present of
  // the list, without reading every item's name again for each stored item.
  std::unordered_set<GbkText> names;
  for (const GbkText& item : list.items()) names.insert(cookie_name_routine(item));
  for (const GbkText& item : stored.items()) {
    // insert succeeds only for a name not seen yet, so a stored item is kept only when no received
    // item, and no earlier stored item, has its name.
    if (names.insert(cookie_name_routine(item)).second) list.append(item);
  }
  GbkText merged;
  for (const GbkText& item : list.items()) {
    // A "=deleted" item is dropped here, but its name was already recorded, so it also keeps out
    // the stored cookie of that name.
    if (text_right(item, 8) != "=deleted") merged.append(item).append("; ");
  }
  return text_left(merged, text_length(merged) - 2);
}

}  // namespace lilan::detail
