// The first WinInet module's cookie jar: items joined by "; ", received items first, and the
// small routines the merges use.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace lilan {

class TextArray;

// Merges received into jar: every received item in order, then each stored item whose name is
// not yet there; items ending in "=deleted" and repeated items are left out. Both arguments are
// rewritten (received loses its spaces); returns a copy of the new jar.
GbkText merge_cookies(GbkText* jar, GbkText* received);

// The text before the first "=" trimmed, or the whole item trimmed.
GbkText cookie_name(std::string_view item);
// The text after the first "=", untrimmed; the empty text without one.
GbkText cookie_value(std::string_view item);
bool cookie_name_present(const TextArray& items, std::string_view name);
// The separated items of text, each repeated item left out, joined by the separator again.
GbkText dedupe_joined_items(std::string_view text, std::string_view separator);
// The 1-based index of the first element equal to text, or -1.
std::int32_t find_text_in_array(const TextArray& items, std::string_view text);

}  // namespace lilan
