#include "web/marker_texts_winhttp.h"

#include "text/text_ops.h"

namespace lilan {
namespace {

constexpr std::string_view kQuoteEscape = "#\xD2\xFD\xBA\xC5";  // #引号

}  // namespace

// The WinHttp module keeps its own copy: its flag has the opposite sense of the WinInet ones.
GbkText text_between_winhttp(std::string_view text, std::string_view left, std::string_view right,
                             OptionalArg<std::int32_t> start, OptionalArg<bool> ignore_case) {
  const bool fold = ignore_case.value_or(false);
  const GbkText left_marker = text_replace(left, kQuoteEscape, "\"");
  const GbkText right_marker = text_replace(right, kQuoteEscape, "\"");
  const std::int32_t p = text_find(text, left_marker, start.value_or(1), fold);
  if (p == -1) return {};
  const std::int32_t c = p + text_length(left_marker);
  const std::int32_t q = text_find(text, right_marker, c, fold);
  if (q == -1) return {};
  return text_mid(text, c, q - c);
}

}  // namespace lilan
