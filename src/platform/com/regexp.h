// "VBScript.RegExp" over PCRE2 with 16-bit code units, so offsets count UTF-16 units.
// The dialect is ECMAScript's: "." never matches a line break, and there is no mode that
// makes it. Limits on the work of one call make a runaway pattern fail like an invalid one,
// within a second whatever the pattern and the text.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/com/com_component.h"

namespace lilan::platform {

// How much backtracking one search may do before it fails.
inline constexpr std::uint32_t REGEXP_MATCH_LIMIT = 1'000'000;
// How many pattern items one Execute or Replace may try in all, over every start position
// and every match, before it fails: well under a second of work.
inline constexpr std::uint64_t REGEXP_SEARCH_STEP_LIMIT = 10'000'000;
// How much of its thread's processor time one Execute or Replace may take. One step's work can
// grow with the text (a backreference compares a whole group, a repeat runs along the text),
// so the step count alone cannot bound the time.
inline constexpr std::chrono::milliseconds REGEXP_SEARCH_TIME_LIMIT{500};

std::shared_ptr<ComComponent> make_regexp();

}  // namespace lilan::platform
