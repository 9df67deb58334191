#include "web/marker_texts_winhttp.h"

#include "web/marker_search.h"

namespace lilan {

// The WinHttp module keeps its own routine: its flag has the opposite sense of the WinInet ones.
GbkText text_between_winhttp(std::string_view text, std::string_view left, std::string_view right,
                             OptionalArg<std::int32_t> start, OptionalArg<bool> ignore_case) {
  return detail::text_between_markers(text, left, right, start, ignore_case.value_or(false));
}

}  // namespace lilan
