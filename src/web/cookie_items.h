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
// The received text's items split at ";", without those holding CR, LF or NUL: no valid
// cookie holds them, and in a jar they would end the Cookie line it is sent in.
TextArray received_cookie_items(std::string_view received);
bool cookie_item_name_present(const TextArray& items, std::string_view name,
                              GbkText (*cookie_name_routine)(std::string_view));
// The WinInet merges' common step: both texts lose their spaces, then every received item in
// order and each stored item whose name is not yet there, those ending in "=deleted" left out,
// joined by "; ".
GbkText merge_cookie_items(GbkText& jar, GbkText& received,
                           GbkText (*cookie_name_routine)(std::string_view));

}  // namespace lilan::detail
