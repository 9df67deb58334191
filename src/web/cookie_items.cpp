#include "web/cookie_items.h"

#include "text/text_array.h"
#include "text/text_ops.h"

namespace lilan::detail {

GbkText cookie_item_name(std::string_view item) {
  const std::int32_t equals = text_find(item, "=");
  if (equals == -1) return text_trim(item);
  return text_trim(text_left(item, equals - 1));
}

TextArray received_cookie_items(std::string_view received) {
  TextArray items;
  const TextArray all = text_split(received, ";");
  for (const GbkText& item : all.items()) {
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

}  // namespace lilan::detail
