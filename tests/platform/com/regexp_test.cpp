/*
 * Tests the "VBScript.RegExp" component through the bridge. make creates one and sets its flags
 * and pattern. matches_of runs Execute and joins each match's Value. Parameterized cases cover
 * dialect rules and replacement syntax, while single tests cover match positions, submatches,
 * properties, and invalid or runaway patterns. A failed search shows as "<failed>" from matches_of
 * and as empty text from Replace.
 */
#include "platform/com/regexp.h"

#include <gtest/gtest.h>

#include "platform/com/com_bridge.h"
#include "support/gbk.h"

namespace lilan::platform {
namespace {

// All flags default to on; each case turns off only what it tests, through designated
// initializers.
struct Options {
  bool ignore_case = true;
  bool multiline = true;
  bool global = true;
};

ComObject make(const Variant& pattern, Options options = {}) {
  ComObject regexp;
  // EXPECT rather than ASSERT: the fatal assertion macros only work in functions returning void.
  EXPECT_TRUE(com_object_create(regexp, "VBScript.RegExp"));
  com_set_property(regexp, "IgnoreCase", options.ignore_case);
  com_set_property(regexp, "Multiline", options.multiline);
  com_set_property(regexp, "Global", options.global);
  com_set_property(regexp, "Pattern", pattern);
  return regexp;
}

// The texts of every match, joined by "|".
std::string matches_of(const ComObject& regexp, const Variant& subject) {
  const ComObject matches = com_call_object(regexp, "Execute", subject);
  // An empty collection means Execute failed. This keeps failure apart from a search that found
  // nothing, which yields "".
  if (com_object_is_empty(matches)) return "<failed>";
  std::string joined;
  // Count comes back as a double and is cast to bound the loop over Item indices.
  const auto count = static_cast<std::int32_t>(com_get_number_property(matches, "Count"));
  for (std::int32_t i = 0; i < count; ++i) {
    if (i > 0) joined += "|";
    joined += com_get_text_property(com_get_object_property(matches, "Item", i), "Value");
  }
  return joined;
}

// Subjects are UTF-16, to hold line breaks that GBK lacks; expected texts are UTF-8.
struct MatchCase {
  const char* name;
  const char16_t* pattern;
  Options options;
  const char16_t* subject;
  const char* expected;
};

// Makes test output name each parameter by its case name instead of dumping its bytes.
void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }

class RegExpMatches : public testing::TestWithParam<MatchCase> {};

TEST_P(RegExpMatches, FindTheExpectedTexts) {
  const MatchCase& c = GetParam();
  // The bridge returns GBK text, so the UTF-8 expectation is converted before comparing.
  EXPECT_EQ(matches_of(make(std::u16string(c.pattern), c.options), std::u16string(c.subject)),
            test::gbk(c.expected));
}

// Worked cases: "x*" over "axx" matches empty at 0, "xx" at 1, then empty at the end, giving
// "|xx|". The dot case shows that \n, \r, U+2028 and U+2029 all stop a dot. With case ignored, the
// lazy charset pattern starts at "<META" and stretches into the second tag.
INSTANTIATE_TEST_SUITE_P(
    Dialect, RegExpMatches,
    testing::Values(
        MatchCase{"IgnoresCase", u"ab", {}, u"AB ab", "AB|ab"},
        MatchCase{"KeepsCase", u"ab", {.ignore_case = false}, u"AB ab", "ab"},
        MatchCase{"FirstOnly", u"a", {.global = false}, u"aaa", "a"},
        MatchCase{"MultilineAnchors", u"^\\w+$", {}, u"one\ntwo\r\nthree", "one|two|three"},
        MatchCase{"SingleLineAnchors", u"^\\w+$", {.multiline = false}, u"one\ntwo", ""},
        MatchCase{"DollarOnlyAtTheEnd", u"a$", {.multiline = false}, u"a\n", ""},
        MatchCase{"DotStopsAtLineBreaks", u"a.b", {}, u"a\nb a\rb a\u2028b a\u2029b axb", "axb"},
        MatchCase{"UnicodeEscapes", u"\\u4E2D|\\x41", {.ignore_case = false}, u"A中", "A|中"},
        MatchCase{"EmptyClassMatchesNothing", u"a[]", {}, u"a", ""},
        MatchCase{"NegatedEmptyClassMatchesAll", u"a[^]b", {}, u"a\nb", "a\nb"},
        MatchCase{"EmptyMatchesAdvance", u"x*", {}, u"axx", "|xx|"},
        MatchCase{"LazyCharset",
                  u"<meta.+?charset=[^\\w]?([-\\w]+)",
                  {},
                  u"<META a=\"text/html\"><meta CHARSET='utf-8'>",
                  "<META a=\"text/html\"><meta CHARSET='utf-8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegExp, MatchesReportTheirPartsInUtf16Units) {
  // Three groups, the middle one optional, so it can stay unmatched.
  const ComObject regexp = make("(\\d+)-(x)?(\\d+)");
  const ComObject matches = com_call_object(regexp, "Execute", test::gbk("中文 12-34"));
  ASSERT_EQ(com_get_number_property(matches, "Count"), 1);
  const ComObject match = com_get_object_property(matches, "Item", 0);
  EXPECT_EQ(com_get_text_property(match, "Value"), "12-34");
  EXPECT_EQ(variant_to_text(Variant(match)), "12-34") << "its default value";
  // "中文 " is 5 GBK bytes but 3 UTF-16 units, and FirstIndex is 3, so positions count units.
  EXPECT_EQ(com_get_number_property(match, "FirstIndex"), 3);
  EXPECT_EQ(com_get_number_property(match, "Length"), 5);
  const ComObject groups = com_get_object_property(match, "SubMatches");
  EXPECT_EQ(com_get_number_property(groups, "Count"), 3);
  EXPECT_EQ(com_get_text_property(groups, "Item", 0), "12");
  // A group that took no part reads as an Empty variant, not as an empty string.
  EXPECT_TRUE(com_get_variant_property(groups, "Item", 1).is_empty());
  EXPECT_EQ(com_get_text_property(groups, "Item", 2), "34");
  // Indices past the last group or the last match, and negative ones, give empty results rather
  // than failing the call.
  EXPECT_TRUE(com_get_variant_property(groups, "Item", 3).is_empty());
  EXPECT_TRUE(com_object_is_empty(com_get_object_property(matches, "Item", 1)));
  EXPECT_TRUE(com_object_is_empty(com_get_object_property(matches, "Item", -1)));
}

TEST(RegExp, PropertiesReadBackAndOthersFail) {
  const ComObject regexp = make("a\"b", {.ignore_case = false});
  EXPECT_EQ(com_get_text_property(regexp, "Pattern"), "a\"b");
  EXPECT_EQ(com_get_text_property(regexp, "IgnoreCase"), "0");
  EXPECT_EQ(com_get_text_property(regexp, "Global"), "-1");
  // Setting a property the object lacks reports false.
  EXPECT_FALSE(com_set_property(regexp, "Singleline", true));
  EXPECT_EQ(matches_of(regexp, "a\"b"), "a\"b");
}

TEST(RegExp, InvalidAndRunawayPatternsFail) {
  EXPECT_EQ(matches_of(make("(a"), "a"), "<failed>");
  // How fast it fails is measured in bench/script_bench; here only that it does.
  EXPECT_EQ(matches_of(make("(a+)+$"), std::string(5000, 'a') + "b"), "<failed>");
  EXPECT_EQ(com_call_text(make("(a+)+$"), "Replace", std::string(5000, 'a') + "b", "x"), "");
}

// Each start position stays under the match limit, but together they would run for minutes.
TEST(RegExp, RunawayPatternOverManyNearMatchesFails) {
  std::string text;
  // 3000 blocks, each 18 a's and "!": every block is a near match for "(a+)+$".
  for (int block = 0; block < 3000; ++block) text += std::string(18, 'a') + "!";
  EXPECT_EQ(matches_of(make("(a+)+$"), text), "<failed>");
  EXPECT_EQ(com_call_text(make("(a+)+$"), "Replace", text, "x"), "");
  // Each block is one 19-character match, joined by 2999 bars: 3000 × 19 + 2999 = 59999 = 3000 ×
  // 20 − 1.
  EXPECT_EQ(matches_of(make("a+!"), text).size(), 3000u * 20 - 1);
}

// A backreference is one step however much it compares, so a count of steps alone lets such
// a search run for seconds, or, under the match limit, run as long and then find no match.
TEST(RegExp, RunawayBackreferenceFails) {
  const struct {
    const char* pattern;
    std::size_t length;
  } cases[] = {{"^(a*)\\1*$", 100'000}, {"^(a*)\\1$", 300'000}};
  for (const auto& c : cases) {
    const std::string text = std::string(c.length, 'a') + "!";
    EXPECT_EQ(matches_of(make(c.pattern), text), "<failed>") << c.pattern;
    EXPECT_EQ(com_call_text(make(c.pattern), "Replace", text, "x"), "") << c.pattern;
  }
  // Without the trailing "!" the same backreference pattern matches all 1000 a's, so the limits
  // leave ordinary uses alone.
  EXPECT_EQ(matches_of(make("^(a*)\\1*$"), std::string(1000, 'a')), std::string(1000, 'a'));
}

struct ReplaceCase {
  const char* name;
  const char* pattern;
  bool global;
  const char* subject;
  const char* replacement;
  const char* expected;
};

void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.name; }

class RegExpReplace : public testing::TestWithParam<ReplaceCase> {};

TEST_P(RegExpReplace, ExpandsTheReplacement) {
  const ReplaceCase& c = GetParam();
  const ComObject regexp = make(c.pattern, {.global = c.global});
  EXPECT_EQ(com_call_text(regexp, "Replace", c.subject, c.replacement), c.expected);
}

// Worked cases: $10 is group 10 ("j") and $01 is group 1 ("a"). $12 with one group reads as $1
// followed by "2". $2 and $0 stay literal when no such group exists, and so does a trailing $.
// "x*" over "ab" matches empty at 0, 1 and 2, giving "-a-b-".
INSTANTIATE_TEST_SUITE_P(
    Syntax, RegExpReplace,
    testing::Values(ReplaceCase{"Groups", "(\\w)(\\d)", true, "a1 b2", "$2$1", "1a 2b"},
                    ReplaceCase{"FirstOnly", "o", false, "foo", "0", "f0o"},
                    ReplaceCase{"WholeAndSides", "b", true, "abc", "[$`|$&|$']", "a[a|b|c]c"},
                    ReplaceCase{"Dollar", "b", true, "abc", "$$", "a$c"},
                    ReplaceCase{"TwoDigitGroup", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", true,
                                "abcdefghij", "$10-$01", "j-a"},
                    ReplaceCase{"MissingTwoDigitFallsBack", "(a)", true, "a", "$12", "a2"},
                    ReplaceCase{"MissingGroupIsLiteral", "(a)", true, "a", "$2$0$", "$2$0$"},
                    ReplaceCase{"UnmatchedGroupIsEmpty", "(x)?a", true, "a", "[$1]", "[]"},
                    ReplaceCase{"NoMatch", "z", true, "abc", "y", "abc"},
                    ReplaceCase{"EmptyMatches", "x*", true, "ab", "-", "-a-b-"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lilan::platform
