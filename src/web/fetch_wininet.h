// The first WinInet module's request routine: one synchronous request, its body returned,
// its headers, cookies and Location handed back, and a 301 Moved to the same origin followed
// by itself.
#pragma once

#include <string_view>

#include "platform/types.h"
#include "web/fetch_wininet_args.h"

namespace lilan {

inline constexpr std::string_view DEFAULT_USER_AGENT_WININET =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; Vornix; .NET CLR 2.0.50727; .NET CLR "
    "3.0.04506.648; .NET CLR 3.5.21022)";

// The empty ByteSet when the request cannot be opened; the argument variables then stay as
// they were.
ByteSet fetch_wininet(const FetchWinInetArgs& args);

namespace detail {

// Whether the routine's own repeat of a 301 may go from `url` to `new_url`: only to the same
// scheme, host and port, and for an IPv6 address the same address and zone.
bool repeat_allowed(std::string_view url, std::string_view new_url);

}  // namespace detail

}  // namespace lilan
