/*
 * Holds the WinHttp module's jar. Items are split into parallel name and value lists. Received
 * pairs then overwrite or extend the stored ones, and the lists are joined back as name=value;
 * items. A value is everything after the first "=".
 */
#include "web/cookie_jar_winhttp.h"

#include <vector>

#include "platform/out_arg.h"
#include "text/text_array.h"
#include "text/text_ops.h"
#include "web/cookie_items.h"
#include "web/cookie_jar.h"

namespace lilan {
namespace {

// names[i] and values[i] belong to the same item; the two vectors always grow together.
struct CookiePairs {
  std::vector<GbkText> names;
  std::vector<GbkText> values;
};

CookiePairs pairs_of(const TextArray& items) {
  CookiePairs pairs;
  for (const GbkText& item : items.items()) {
    pairs.names.push_back(cookie_name_winhttp(item));
    pairs.values.push_back(cookie_value(item));
  }
  return pairs;
}

void take_received(CookiePairs& stored, const CookiePairs& received) {
  for (std::size_t r = 0; r < received.names.size(); ++r) {
    std::size_t s = 0;
    while (s < stored.names.size() && text_compare(stored.names[s], received.names[r]) != 0) ++s;
    if (s < stored.names.size()) {
      stored.values[s] = received.values[r];
    } else {
      stored.names.push_back(received.names[r]);
      stored.values.push_back(received.values[r]);
    }
  }
}

}  // namespace

GbkText merge_cookies_winhttp(GbkText* jar, GbkText* received) {
  const OutArg<GbkText> jar_text(jar), received_text(received);
  *jar_text = text_remove_spaces(*jar_text);
  *received_text = text_remove_spaces(*received_text);
  // This returns before the jar is rebuilt, so with nothing received, "deleted" and empty items
  // stay in it.
  if (text_compare(*received_text, "") == 0) return *jar_text;
  CookiePairs stored = pairs_of(text_split(*jar_text, ";"));
  take_received(stored, pairs_of(detail::received_cookie_items(*received_text)));
  GbkText merged;
  for (std::size_t i = 0; i < stored.names.size(); ++i) {
    const GbkText& name = stored.names[i];
    const GbkText& value = stored.values[i];
    // An item without "=" has an empty value, so an item such as "secure" is dropped.
    if (value == "deleted" || name.empty() || value.empty()) continue;
    // Every item, the last one included, ends with ";" and has no space after it.
    merged.append(name).append("=").append(value).append(";");
  }
  *jar_text = merged;
  return *jar_text;
}

GbkText cookie_name_winhttp(std::string_view item) { return detail::cookie_item_name(item); }

}  // namespace lilan
