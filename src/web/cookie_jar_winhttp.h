// The WinHttp module's cookie jar: name=value; after every item, stored cookies first, each
// taking the last value received for its name.
#pragma once

#include <string_view>

#include "platform/types.h"

namespace lilan {

// Leaves out pairs whose value is "deleted", and pairs with an empty name or value. With
// nothing received the jar only loses its spaces. Both arguments are rewritten (they lose
// their spaces); returns a copy of the new jar.
GbkText merge_cookies_winhttp(GbkText* jar, GbkText* received);
// As cookie_name.
GbkText cookie_name_winhttp(std::string_view item);

}  // namespace lilan
