// The second WinInet module's request routines: as fetch_wininet, but cookies are always
// kept out of WinInet's store, every answer is merged into the jar, and a 301 is not
// followed; fetch_wininet_utf8 returns the body decoded from UTF-8.
#pragma once

#include <string_view>

#include "platform/types.h"
#include "web/fetch_wininet_args.h"

namespace lilan {

inline constexpr std::string_view DEFAULT_USER_AGENT_WININET_B =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; Telm; .NET CLR 2.0.50727; .NET CLR "
    "3.0.04506.648; .NET CLR 3.5.21022)";

ByteSet fetch_wininet_b(const FetchWinInetArgs& args);

// The body of fetch_wininet_b with the same arguments, as GBK text.
GbkText fetch_wininet_utf8(const FetchWinInetArgs& args);

}  // namespace lilan
