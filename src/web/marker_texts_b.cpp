/*
 * Gives the second WinInet module its own marker and header routines by handing each call on to
 * the shared detail helpers.
 */
#include "web/marker_texts_b.h"

#include "web/marker_search.h"

namespace lilan {

GbkText text_between_b(std::string_view text, std::string_view left, std::string_view right,
                       OptionalArg<std::int32_t> start, OptionalArg<bool> match_case) {
  // The helper's last flag means ignore case, as the WinHttp copy passes it directly, so
  // match_case is negated. With no argument the flag is true and markers match in any case.
  return detail::text_between_markers(text, left, right, start, !match_case.value_or(false));
}

GbkText header_value_b(std::string_view line) { return detail::header_line_value(line); }

}  // namespace lilan
