/*
 * Finds the text between two markers and the value of a header line for the request modules.
 * Positions are 1-based and -1 means not found. Either missing marker, or a missing colon, gives
 * the empty text.
 */
#include "web/marker_search.h"

#include "text/text_ops.h"

namespace lilan::detail {
namespace {

constexpr std::string_view kQuoteEscape = "#\xD2\xFD\xBA\xC5";  // #引号

}  // namespace

GbkText text_between_markers(std::string_view text, std::string_view left, std::string_view right,
                             OptionalArg<std::int32_t> start, bool ignore_case) {
  // The quote escape is replaced in both markers before either search.
  const GbkText left_marker = text_replace(left, kQuoteEscape, "\"");
  const GbkText right_marker = text_replace(right, kQuoteEscape, "\"");
  const std::int32_t p = text_find(text, left_marker, start.value_or(1), ignore_case);
  if (p == -1) return {};
  // The right marker is searched just after the left one. For "a[x]b" with "[" and "]", p is 2, c
  // is 3, q is 4 and the result is "x".
  const std::int32_t c = p + text_length(left_marker);
  const std::int32_t q = text_find(text, right_marker, c, ignore_case);
  if (q == -1) return {};
  return text_mid(text, c, q - c);
}

GbkText header_line_value(std::string_view line) {
  const std::int32_t p = text_find(line, ":");
  if (p == -1) return {};
  // For "Host: a" the length is 7 and p is 5, so the two characters " a" are taken and trimmed to
  // "a".
  return text_trim(text_right(line, text_length(line) - p));
}

}  // namespace lilan::detail
