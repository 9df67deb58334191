// The cookie-item steps that the request modules' copies share. Not for use outside those
// modules.
#pragma once

#include <string_view>

#include "platform/types.h"

namespace lilan {
class TextArray;
}

namespace lilan::detail {

// The text before the first "=" (the whole item without one), trimmed.
GbkText cookie_item_name(std::string_view item);
bool cookie_item_name_present(const TextArray& items, std::string_view name,
                              GbkText (*cookie_name_routine)(std::string_view));
// The merge of the WinInet modules without its final dedupe: received items first, then the
// stored items whose names are not yet in the list, leaving out items ending in "=deleted".
// Both texts lose their spaces in place (an omitted one reads as empty); the merged text is
// returned and not yet stored.
GbkText merge_received_first(GbkText* jar, GbkText* received,
                             GbkText (*cookie_name_routine)(std::string_view));

}  // namespace lilan::detail
