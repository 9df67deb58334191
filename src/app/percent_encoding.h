// Percent-encoding of values that come from outside (a recognised sentence, a service's token)
// before they stand in a URL or a form, so they cannot add keys or end the request line.
#pragma once

#include <string_view>

#include "platform/types.h"

namespace lilan {

// The bytes as they are, with every byte other than the unreserved characters of a URL
// (ASCII letters, digits, "-", ".", "_" and "~") written as "%" and two upper-case hex digits.
GbkText percent_encode_unreserved(std::string_view bytes);

}  // namespace lilan
