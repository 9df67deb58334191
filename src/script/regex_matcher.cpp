#include "script/regex_matcher.h"

#include <algorithm>

#include "platform/com/com_bridge.h"
#include "platform/com_init.h"
#include "text/text_ops.h"
#include "text/value_conversion.h"

namespace lilan {

namespace {

// The component's 0-based index of a 1-based one; the lowest index has none below it in 32
// bits, so the step down is taken in a double.
double item_index(std::int32_t index) { return static_cast<double>(index) - 1; }

std::int32_t to_int(double number) {
  return static_cast<std::int32_t>(float_to_int_truncate(number));
}

// The 1-based position of the character holding the given byte: a search must start on a
// character, or it reads the text's double-byte characters out of step.
std::int32_t character_start(std::string_view text, std::int32_t position) {
  std::int32_t start = 1;
  for (std::int32_t next = 1; next <= position && next <= static_cast<std::int32_t>(text.size());) {
    start = next;
    next += static_cast<unsigned char>(text[next - 1]) >= 0x80 ? 2 : 1;
  }
  return start;
}

}  // namespace

RegexMatcher::RegexMatcher() : subject(std::int32_t{0}) {}

RegexMatcher::~RegexMatcher() {
  destroy();
  platform::com_object_clear(regexp);
  platform::com_object_clear(matches);
  platform::variant_clear(subject);
}

std::unique_ptr<RegexMatcher> RegexMatcher::clone() const {
  auto copy = std::make_unique<RegexMatcher>();
  platform::com_object_copy(copy->regexp, regexp);
  platform::com_object_copy(copy->matches, matches);
  platform::variant_copy(copy->subject, subject);
  return copy;
}

void RegexMatcher::init() { win32::CoInitialize(nullptr); }

void RegexMatcher::destroy() {
  platform::com_object_clear(regexp);
  platform::com_object_clear(matches);
  platform::variant_clear(subject);
  win32::CoUninitialize();
}

bool RegexMatcher::execute(const GbkText& pattern, const GbkText& text,
                           OptionalArg<bool> case_sensitive, OptionalArg<bool> multiline,
                           OptionalArg<bool> global, OptionalArg<bool> quote_escape) {
  const bool ignore_case = !case_sensitive.value_or(false);
  platform::com_object_clear(regexp);
  platform::com_object_clear(matches);
  platform::com_object_create(regexp, "VBScript.RegExp");
  platform::com_set_property(regexp, "IgnoreCase", ignore_case);
  platform::com_set_property(regexp, "Multiline", multiline.value_or(true));
  // The component knows no such property: the write fails and "." keeps away from line breaks.
  platform::com_set_property(regexp, "Singleline", true);
  platform::com_set_property(regexp, "Global", global.value_or(true));
  const GbkText used =
      quote_escape.value_or(false) ? text_replace(pattern, REGEX_QUOTE_MARKER, "\"") : pattern;
  platform::com_set_property(regexp, "Pattern", used);
  platform::variant_assign(subject, text);
  matches = platform::com_call_object(regexp, "Execute", subject);
  return !platform::com_object_is_empty(matches);
}

void RegexMatcher::noop() {}

GbkText RegexMatcher::pattern() {
  if (platform::com_object_is_empty(regexp)) {
    return {};
  }
  return platform::com_get_text_property(regexp, "Pattern");
}

GbkText RegexMatcher::replace(OptionalArg<GbkText> replacement) {
  platform::Variant with;
  platform::variant_assign(with, replacement.value_or(GbkText{}));
  GbkText result = platform::com_call_text(regexp, "Replace", subject, with);
  platform::variant_clear(with);
  return result;
}

std::int32_t RegexMatcher::match_count() {
  return to_int(platform::com_get_number_property(matches, "Count"));
}

GbkText RegexMatcher::match_text(std::int32_t index, std::int32_t* position_out) {
  const platform::ComObject match = match_item(index);
  GbkText found = platform::com_get_text_property(match, "Value");
  if (position_out != nullptr) {
    *position_out = byte_position(match, found);
  }
  return found;
}

GbkText RegexMatcher::submatch_text(std::int32_t match_index, std::int32_t submatch_index,
                                    std::int32_t* position_out) {
  const platform::ComObject match = match_item(match_index);
  const platform::ComObject groups = platform::com_get_object_property(match, "SubMatches");
  platform::Variant group =
      platform::com_get_variant_property(groups, "Item", item_index(submatch_index));
  GbkText found = platform::variant_to_text(group);
  platform::variant_clear(group);
  if (position_out != nullptr) {
    *position_out = byte_position(match, found);
  }
  return found;
}

std::int32_t RegexMatcher::submatch_count() {
  const platform::ComObject groups = platform::com_get_object_property(match_item(1), "SubMatches");
  return to_int(platform::com_get_number_property(groups, "Count"));
}

platform::ComObject RegexMatcher::match_item(std::int32_t index) {
  return platform::com_get_object_property(matches, "Item", item_index(index));
}

// The component counts UTF-16 units, which a double-byte character before the match makes
// fewer than its bytes: searching from there still lands on the match unless an equal text
// lies between. The search begins on the character that holds that byte.
std::int32_t RegexMatcher::byte_position(const platform::ComObject& match, const GbkText& found) {
  const GbkText subject_text = platform::variant_to_text(subject);
  const std::int32_t first_index = to_int(platform::com_get_number_property(match, "FirstIndex"));
  // Search the way the expression matched, so a case-blind match is found where it is.
  const bool ignore_case = platform::com_get_text_property(regexp, "IgnoreCase") == "-1";
  const std::int32_t start = character_start(subject_text, std::max(first_index, std::int32_t{1}));
  const std::int32_t at = text_find(subject_text, found, start, ignore_case);
  return at == -1 ? -2 : at - 1;
}

}  // namespace lilan
