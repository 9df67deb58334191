// A regular expression run over a text through the regular-expression component, with the
// matches, their groups and their byte positions read back from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/com/com_object.h"
#include "platform/com/variant.h"
#include "platform/types.h"

namespace lilan {

// Stands in a pattern for a quote mark when the caller asks for it: "#" and 引号.
inline constexpr std::string_view REGEX_QUOTE_MARKER = "#\xD2\xFD\xBA\xC5";  // #引号

// Indexes are 1-based; a missing match or group reads as "".
class RegexMatcher {
 public:
  RegexMatcher();
  RegexMatcher(const RegexMatcher&) = delete;
  RegexMatcher& operator=(const RegexMatcher&) = delete;

  virtual ~RegexMatcher();
  // Shares the component and the match collection; the subject is copied.
  virtual std::unique_ptr<RegexMatcher> clone() const;

  // Omitted options: case ignored, "^" and "$" at every line, every match collected.
  virtual bool execute(const GbkText& pattern, const GbkText& text,
                       OptionalArg<bool> case_sensitive = {}, OptionalArg<bool> multiline = {},
                       OptionalArg<bool> global = {}, OptionalArg<bool> quote_escape = {});
  virtual void noop();
  virtual GbkText pattern();
  virtual GbkText replace(OptionalArg<GbkText> replacement = {});
  virtual std::int32_t match_count();
  // position_out receives the match's 0-based byte offset in the subject, -2 when not found.
  virtual GbkText match_text(std::int32_t index, std::int32_t* position_out = nullptr);
  virtual GbkText submatch_text(std::int32_t match_index, std::int32_t submatch_index,
                                std::int32_t* position_out = nullptr);
  virtual std::int32_t submatch_count();

  void init();
  void destroy();

 private:
  platform::ComObject match_item(std::int32_t index);
  std::int32_t byte_position(const platform::ComObject& match, const GbkText& found);

  platform::ComObject regexp;
  platform::ComObject matches;
  platform::Variant subject;
};

}  // namespace lilan
