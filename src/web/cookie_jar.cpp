/*
 * Holds the first WinInet module's jar. merge_cookies runs the shared merge with cookie_name, then
 * drops repeated items with dedupe_joined_items, which looks for earlier copies with
 * find_text_in_array.
 */
#include "web/cookie_jar.h"

#include "platform/out_arg.h"
#include "text/text_array.h"
#include "text/text_ops.h"
#include "web/cookie_items.h"

namespace lilan {

GbkText merge_cookies(GbkText* jar, GbkText* received) {
  // Both texts lose their spaces in the caller's variables too (an omitted one reads as empty).
  const OutArg<GbkText> jar_text(jar), received_text(received);
  *jar_text =
      dedupe_joined_items(detail::merge_cookie_items(*jar_text, *received_text, cookie_name), "; ");
  return *jar_text;
}

GbkText cookie_name(std::string_view item) { return detail::cookie_item_name(item); }

GbkText cookie_value(std::string_view item) {
  const std::int32_t equals = text_find(item, "=");
  if (equals == -1) return {};
  // text_right takes the count after the "=": "a=1" has length 3 and "=" at 2, giving "1".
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
  // Removes the separator left after the last item.
  return text_left(out, text_length(out) - text_length(separator));
}

std::int32_t find_text_in_array(const TextArray& items, std::string_view text) {
  // TextArray indices run from 1 to count.
  for (std::int32_t i = 1; i <= items.count(); ++i) {
    if (text_compare(items.at(i), text) == 0) return i;
  }
  return -1;
}

}  // namespace lilan
