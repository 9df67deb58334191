// The second WinInet module's cookie jar: as merge_cookies, but items repeating an earlier one
// byte for byte stay.
#pragma once

#include <string_view>

#include "platform/types.h"

namespace lilan {

class TextArray;

GbkText merge_cookies_b(GbkText* jar, GbkText* received);
// As cookie_name and cookie_name_present.
GbkText cookie_name_b(std::string_view item);
bool cookie_name_present_b(const TextArray& items, std::string_view name);

}  // namespace lilan
