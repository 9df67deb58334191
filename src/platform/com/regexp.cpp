#include "platform/com/regexp.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/c_handle.h"
#include "platform/com/com_object.h"
#include "platform/com/variant.h"

namespace lilan::platform {

namespace {

using Code = CHandle<&pcre2_code_free>;
using MatchData = CHandle<&pcre2_match_data_free>;

struct Match {
  std::size_t first_index = 0;
  std::u16string value;
  std::vector<std::optional<std::u16string>> groups;
};

struct Options {
  bool ignore_case = false;
  bool multiline = false;
  bool global = false;
};

PCRE2_SPTR16 units(const std::u16string& text) {
  return reinterpret_cast<PCRE2_SPTR16>(text.data());
}

std::chrono::nanoseconds thread_cpu_time() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The work one Execute or Replace may do. The match limit starts afresh at every start
// position, so over a long text a runaway pattern could take it once per position; the steps
// counted here are those of the whole call. Its processor time bounds the steps whose work
// grows with the text. Reading that time costs a system call, so a cheap wall clock is read
// instead and the processor time only once the wall clock says it could be spent: it never
// runs ahead of the wall clock.
class WorkBudget {
 public:
  explicit WorkBudget(std::size_t subject_length)
      : check_every_(static_cast<std::uint32_t>(
            std::clamp<std::size_t>(kUnitsBetweenChecks / (subject_length + 1), 1, 1024))),
        until_check_(check_every_),
        cpu_start_(thread_cpu_time()),
        wall_checkpoint_(std::chrono::steady_clock::now() + REGEXP_SEARCH_TIME_LIMIT) {}

  // One pattern step; false once the budget is spent.
  bool step() {
    if (steps_left_ == 0) return false;
    --steps_left_;
    if (--until_check_ > 0) return true;
    until_check_ = check_every_;
    return time_left();
  }

  bool time_left() {
    const auto now = std::chrono::steady_clock::now();
    if (now < wall_checkpoint_) return true;
    const auto used = thread_cpu_time() - cpu_start_;
    if (used >= REGEXP_SEARCH_TIME_LIMIT) {
      steps_left_ = 0;
      return false;
    }
    wall_checkpoint_ = now + (REGEXP_SEARCH_TIME_LIMIT - used);
    return true;
  }

 private:
  // A step's work is at most a few passes over the text, so the clock is read after the
  // steps that could together cover about this many units.
  static constexpr std::size_t kUnitsBetweenChecks = std::size_t{1} << 22;

  std::uint64_t steps_left_ = REGEXP_SEARCH_STEP_LIMIT;
  std::uint32_t check_every_;
  std::uint32_t until_check_;
  std::chrono::nanoseconds cpu_start_;
  std::chrono::steady_clock::time_point wall_checkpoint_;
};

int step_taken(pcre2_callout_block*, void* budget) {
  return static_cast<WorkBudget*>(budget)->step() ? 0 : PCRE2_ERROR_CALLOUT;
}

std::optional<Code> compile(const std::u16string& pattern, const Options& options) {
  CHandle<&pcre2_compile_context_free> context(pcre2_compile_context_create(nullptr));
  if (!context) return std::nullopt;
  // ANY makes ".", "^" and "$" treat \r, \n, U+2028 and U+2029 as line breaks, as ECMAScript does.
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANY);
  pcre2_set_compile_extra_options(context.get(), PCRE2_EXTRA_ALT_BSUX);
  // The callouts before every item count the steps of a whole search (step_taken).
  std::uint32_t flags = PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF |
                        PCRE2_DOLLAR_ENDONLY | PCRE2_AUTO_CALLOUT;
  if (options.ignore_case) flags |= PCRE2_CASELESS;
  if (options.multiline) flags |= PCRE2_MULTILINE;
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  Code code(
      pcre2_compile(units(pattern), pattern.size(), flags, &error, &error_offset, context.get()));
  if (!code) return std::nullopt;
  return code;
}

// Every match the options ask for, in order; nullopt when the pattern is invalid or a search
// runs past the match limit or the budget.
std::optional<std::vector<Match>> find_matches(const std::u16string& pattern,
                                               const std::u16string& subject,
                                               const Options& options, WorkBudget& budget) {
  const auto code = compile(pattern, options);
  if (!code) return std::nullopt;
  MatchData data(pcre2_match_data_create_from_pattern(code->get(), nullptr));
  CHandle<&pcre2_match_context_free> context(pcre2_match_context_create(nullptr));
  if (!data || !context) return std::nullopt;
  pcre2_set_match_limit(context.get(), REGEXP_MATCH_LIMIT);
  pcre2_set_callout(context.get(), step_taken, &budget);

  std::vector<Match> matches;
  std::size_t start = 0;
  while (start <= subject.size()) {
    const int result = pcre2_match(code->get(), units(subject), subject.size(), start, 0,
                                   data.get(), context.get());
    if (result == PCRE2_ERROR_NOMATCH) break;
    if (result < 0) return std::nullopt;
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data.get());
    const std::uint32_t pairs = pcre2_get_ovector_count(data.get());
    Match match;
    match.first_index = vector[0];
    match.value = subject.substr(vector[0], vector[1] - vector[0]);
    for (std::uint32_t group = 1; group < pairs; ++group) {
      const PCRE2_SIZE begin = vector[2 * group];
      if (begin == PCRE2_UNSET) {
        match.groups.emplace_back();
      } else {
        match.groups.emplace_back(subject.substr(begin, vector[2 * group + 1] - begin));
      }
    }
    // An empty match moves the next search one unit on, as lastIndex does in ECMAScript.
    start = vector[1] > vector[0] ? vector[1] : vector[1] + 1;
    matches.push_back(std::move(match));
    if (!options.global) break;
  }
  return matches;
}

// Reads the 0-based index of "Item".
std::optional<std::size_t> item_index(std::span<const Variant> args, std::size_t count) {
  if (args.size() != 1) return std::nullopt;
  const auto index = variant_change_to_int32(args[0]);
  if (!index || *index < 0 || static_cast<std::size_t>(*index) >= count) return std::nullopt;
  return static_cast<std::size_t>(*index);
}

// The results of a search are read-only, and their members read alike as properties or methods.
class ResultComponent : public ComComponent {
 public:
  bool set_property(std::string_view, const Variant&) override { return false; }
  std::optional<Variant> call(std::string_view name, std::span<const Variant> args) override {
    return get_property(name, args);
  }
};

Variant count_of(std::size_t count) { return static_cast<std::int32_t>(count); }

// The groups of one match: "Count" and "Item", an unmatched group being empty.
class SubMatches : public ResultComponent {
 public:
  explicit SubMatches(std::vector<std::optional<std::u16string>> groups)
      : groups_(std::move(groups)) {}

  std::optional<Variant> get_property(std::string_view name,
                                      std::span<const Variant> args) override {
    if (member_name_is(name, "Count") && args.empty()) return count_of(groups_.size());
    if (!member_name_is(name, "Item")) return std::nullopt;
    const auto index = item_index(args, groups_.size());
    if (!index) return std::nullopt;
    const auto& group = groups_[*index];
    return group ? Variant(*group) : Variant();
  }

 private:
  std::vector<std::optional<std::u16string>> groups_;
};

class MatchObject : public ResultComponent {
 public:
  explicit MatchObject(Match match) : match_(std::move(match)) {}

  std::optional<Variant> get_property(std::string_view name,
                                      std::span<const Variant> args) override {
    if (!args.empty()) return std::nullopt;
    if (member_name_is(name, "Value")) return Variant(match_.value);
    if (member_name_is(name, "FirstIndex")) return count_of(match_.first_index);
    if (member_name_is(name, "Length")) return count_of(match_.value.size());
    if (member_name_is(name, "SubMatches")) {
      return Variant(ComObject(std::make_shared<SubMatches>(match_.groups)));
    }
    return std::nullopt;
  }
  std::optional<Variant> default_value() override { return Variant(match_.value); }

 private:
  Match match_;
};

class MatchCollection : public ResultComponent {
 public:
  explicit MatchCollection(std::vector<Match> matches) : matches_(std::move(matches)) {}

  std::optional<Variant> get_property(std::string_view name,
                                      std::span<const Variant> args) override {
    if (member_name_is(name, "Count") && args.empty()) return count_of(matches_.size());
    if (!member_name_is(name, "Item")) return std::nullopt;
    const auto index = item_index(args, matches_.size());
    if (!index) return std::nullopt;
    return Variant(ComObject(std::make_shared<MatchObject>(matches_[*index])));
  }

 private:
  std::vector<Match> matches_;
};

bool is_digit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// The replacement for one match: $1 to $99, $&, $`, $' and $$, as ECMAScript's replace reads
// them; "$nn" with no group nn falls back to group n and a literal digit; anything else is
// literal.
std::u16string expand(const std::u16string& replacement, const Match& match,
                      const std::u16string& subject) {
  std::u16string out;
  const std::size_t groups = match.groups.size();
  const auto group_text = [&](std::size_t n) {
    const auto& group = match.groups[n - 1];
    return group ? *group : std::u16string();
  };
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    const char16_t unit = replacement[i];
    if (unit != u'$' || i + 1 == replacement.size()) {
      out.push_back(unit);
      continue;
    }
    const char16_t next = replacement[i + 1];
    if (next == u'$') {
      out.push_back(u'$');
      ++i;
    } else if (next == u'&') {
      out += match.value;
      ++i;
    } else if (next == u'`') {
      out += subject.substr(0, match.first_index);
      ++i;
    } else if (next == u'\'') {
      out += subject.substr(match.first_index + match.value.size());
      ++i;
    } else if (is_digit(next)) {
      const std::size_t one = next - u'0';
      const bool has_two = i + 2 < replacement.size() && is_digit(replacement[i + 2]);
      const std::size_t two = has_two ? one * 10 + (replacement[i + 2] - u'0') : 0;
      if (has_two && two >= 1 && two <= groups) {
        out += group_text(two);
        i += 2;
      } else if (one >= 1 && one <= groups) {
        out += group_text(one);
        ++i;
      } else {
        out.push_back(u'$');
      }
    } else {
      out.push_back(u'$');
    }
  }
  return out;
}

class RegExp : public ComComponent {
 public:
  std::optional<Variant> get_property(std::string_view name,
                                      std::span<const Variant> args) override {
    if (!args.empty()) return std::nullopt;
    if (member_name_is(name, "Pattern")) return Variant(pattern_);
    if (bool* flag = option(name)) return Variant(*flag);
    return std::nullopt;
  }

  bool set_property(std::string_view name, const Variant& value) override {
    if (member_name_is(name, "Pattern")) {
      auto pattern = variant_change_to_string(value);
      if (!pattern) return false;
      pattern_ = std::move(*pattern);
      return true;
    }
    bool* flag = option(name);
    const auto setting = variant_change_to_bool(value);
    if (flag == nullptr || !setting) return false;
    *flag = *setting;
    return true;
  }

  std::optional<Variant> call(std::string_view name, std::span<const Variant> args) override {
    if (member_name_is(name, "Execute") && args.size() == 1) return execute(args[0]);
    if (member_name_is(name, "Replace") && args.size() == 2) return replace(args[0], args[1]);
    return std::nullopt;
  }

 private:
  bool* option(std::string_view name) {
    if (member_name_is(name, "IgnoreCase")) return &options_.ignore_case;
    if (member_name_is(name, "Multiline")) return &options_.multiline;
    if (member_name_is(name, "Global")) return &options_.global;
    return nullptr;
  }

  std::optional<Variant> execute(const Variant& subject) {
    const auto text = variant_change_to_string(subject);
    if (!text) return std::nullopt;
    WorkBudget budget(text->size());
    auto matches = find_matches(pattern_, *text, options_, budget);
    if (!matches) return std::nullopt;
    return Variant(ComObject(std::make_shared<MatchCollection>(std::move(*matches))));
  }

  std::optional<Variant> replace(const Variant& subject, const Variant& replacement) {
    const auto text = variant_change_to_string(subject);
    const auto with = variant_change_to_string(replacement);
    if (!text || !with) return std::nullopt;
    WorkBudget budget(text->size());
    const auto matches = find_matches(pattern_, *text, options_, budget);
    if (!matches) return std::nullopt;
    std::u16string out;
    std::size_t copied = 0;
    for (const Match& match : *matches) {
      // "$`" and "$'" copy up to the whole text for every match.
      if (!budget.time_left()) return std::nullopt;
      out.append(*text, copied, match.first_index - copied);
      out += expand(*with, match, *text);
      copied = match.first_index + match.value.size();
    }
    out.append(*text, copied);
    return Variant(std::move(out));
  }

  Options options_;
  std::u16string pattern_;
};

}  // namespace

std::shared_ptr<ComComponent> make_regexp() { return std::make_shared<RegExp>(); }

}  // namespace lilan::platform
