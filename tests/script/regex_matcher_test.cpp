/*
 * Tests RegexMatcher, which runs patterns through the VBScript.RegExp component. execute compiles
 * a pattern and collects every match; match_text and submatch_text then read matches by indexes
 * starting at 1, optionally giving a byte offset into the GBK subject. Out-of-range indexes,
 * invalid patterns and a missing component all give empty or false results rather than errors.
 * Other tests cover the optional quote marker, the component's replace syntax, what a clone shares
 * with its source, and how init and destruction move the thread's COM initialisation count.
 */
#include "script/regex_matcher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "script_test_support.h"
#include "support/gbk.h"

namespace lilan {
namespace {

using test::gbk;

class RegexMatcherTest : public test::ComThreadTest {
 protected:
  void SetUp() override {
    ComThreadTest::SetUp();
    // Every test starts from a freshly initialised matcher that has no execute yet.
    matcher.init();
  }

  RegexMatcher matcher;
};

TEST_F(RegexMatcherTest, OmittedOptionsIgnoreCaseMatchAtLinesAndCollectAll) {
  // With the defaults, ^ and $ match at each line, case is ignored and all matches are kept, so
  // both "Bar" and "baz" are found.
  ASSERT_TRUE(matcher.execute("^b\\w+$", "x\nBar\nbaz"));
  EXPECT_EQ(matcher.match_count(), 2);
  EXPECT_EQ(matcher.match_text(1), "Bar");
  EXPECT_EQ(matcher.match_text(2), "baz");
}

TEST_F(RegexMatcherTest, OptionsGivenNarrowTheMatches) {
  // With these three options given, only "baz" matches; with the two false options below, nothing
  // matches.
  ASSERT_TRUE(matcher.execute("^b\\w+$", "x\nBar\nbaz", true, true, false));
  EXPECT_EQ(matcher.match_count(), 1);
  EXPECT_EQ(matcher.match_text(1), "baz");
  ASSERT_TRUE(matcher.execute("^b\\w+$", "x\nBar\nbaz", false, false));
  EXPECT_EQ(matcher.match_count(), 0);
}

TEST_F(RegexMatcherTest, DotNeverMatchesALineBreak) {
  ASSERT_TRUE(matcher.execute("a.b", "a\nb a-b"));
  EXPECT_EQ(matcher.match_count(), 1);
  EXPECT_EQ(matcher.match_text(1), "a-b");
}

TEST_F(RegexMatcherTest, NoMatchIsStillACollection) {
  ASSERT_TRUE(matcher.execute("zz(z)", "abc"));
  // A pattern that matches nothing still succeeds, with zero matches, and reading any index gives
  // empty text.
  EXPECT_EQ(matcher.match_count(), 0);
  EXPECT_EQ(matcher.match_text(1), "");
  EXPECT_EQ(matcher.submatch_text(1, 1), "");
  EXPECT_EQ(matcher.submatch_count(), 0);
}

TEST_F(RegexMatcherTest, InvalidPatternFails) {
  EXPECT_FALSE(matcher.execute("a(b", "ab"));
  EXPECT_EQ(matcher.match_count(), 0);
  // After a failed execute, replace has nothing to work on and gives empty text.
  EXPECT_EQ(matcher.replace(GbkText("x")), "");
}

TEST_F(RegexMatcherTest, PatternBeforeAnyExecuteIsEmpty) { EXPECT_EQ(matcher.pattern(), ""); }

TEST_F(RegexMatcherTest, QuoteMarkerOnlyWhenAsked) {
  const GbkText pattern = gbk("=#引号(\\w+)");
  const GbkText subject = gbk("a=\"v\" b=#引号w");
  // The sixth argument turns the marker in the pattern into a double quote, as pattern() shows;
  // without it the marker stays literal and matches the marker text in the subject.
  ASSERT_TRUE(matcher.execute(pattern, subject, {}, {}, {}, true));
  EXPECT_EQ(matcher.pattern(), "=\"(\\w+)");
  EXPECT_EQ(matcher.submatch_text(1, 1), "v");
  ASSERT_TRUE(matcher.execute(pattern, subject));
  EXPECT_EQ(matcher.pattern(), pattern);
  EXPECT_EQ(matcher.submatch_text(1, 1), "w");
}

struct PositionCase {
  const char* name;
  const char* pattern;
  const char* subject_utf8;
  // Index of the match to read, counted from 1.
  std::int32_t match;
  const char* text;
  // Expected byte offset into the GBK subject.
  std::int32_t position;
};

void PrintTo(const PositionCase& c, std::ostream* out) { *out << c.name; }

class MatchPositionTest : public RegexMatcherTest,
                          public ::testing::WithParamInterface<PositionCase> {};

TEST_P(MatchPositionTest, GivesTheByteOffset) {
  const PositionCase& c = GetParam();
  // Both pattern and subject are converted from UTF-8 to GBK first, so offsets count GBK bytes.
  ASSERT_TRUE(matcher.execute(gbk(c.pattern), gbk(c.subject_utf8)));
  // Starting from 99 shows that match_text really writes the position, even when there is no
  // match.
  std::int32_t position = 99;
  EXPECT_EQ(matcher.match_text(c.match, &position), gbk(c.text));
  EXPECT_EQ(position, c.position);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, MatchPositionTest,
    ::testing::Values(PositionCase{"after single bytes", "abc", "xx abc", 1, "abc", 3},
                      PositionCase{"ignoring case", "ABC", "xx abc", 1, "abc", 3},
                      // Double-byte characters before the match count two bytes each.
                      PositionCase{"after double-byte characters", "abc", "中文abc", 1, "abc", 4},
                      PositionCase{"double-byte match", "文", "中文", 1, "文", 2},
                      // The search starts one byte early: an equal text there is found first.
                      PositionCase{"second match one byte early", "a", "aaa", 2, "a", 0},
                      PositionCase{"third match one byte early", "a", "aaa", 3, "a", 1},
                      PositionCase{"no match", "a", "xyz", 1, "", 0},
                      PositionCase{"index past the matches", "y", "xyz", 5, "", 0},
                      PositionCase{"empty subject", "y", "", 1, "", -2}));

TEST_F(RegexMatcherTest, SubmatchPosition) {
  ASSERT_TRUE(matcher.execute("k=(\\w+)", gbk("中 k=v1 k=v2")));
  std::int32_t position = 99;
  EXPECT_EQ(matcher.submatch_text(2, 1, &position), "v2");
  // In GBK, 中 takes bytes 0 and 1, the space is byte 2, "k=v1" is bytes 3 to 6 and the second
  // space byte 7, so "v2" starts at byte 10.
  EXPECT_EQ(position, 10);
  // The pattern has only one group, so submatch index 2 gives empty text.
  EXPECT_EQ(matcher.submatch_text(1, 2, &position), "");
}

TEST_F(RegexMatcherTest, ExtremeIndexesGiveNothing) {
  ASSERT_TRUE(matcher.execute("(a)", "a"));
  for (const std::int32_t index : {INT32_MIN, 0, INT32_MAX}) {
    std::int32_t position = 99;
    EXPECT_EQ(matcher.match_text(index, &position), "") << index;
    // Any index outside the matches, including 0 and both int32 extremes, sets the position to 0.
    EXPECT_EQ(position, 0) << index;
    EXPECT_EQ(matcher.submatch_text(1, index), "") << index;
    EXPECT_EQ(matcher.submatch_text(index, 1), "") << index;
  }
}

TEST_F(RegexMatcherTest, ReplaceUsesTheComponentsSyntax) {
  ASSERT_TRUE(matcher.execute("(\\w)(\\d)", "a1 b2"));
  EXPECT_EQ(matcher.replace(GbkText("$2$1")), "1a 2b");
  EXPECT_EQ(matcher.replace(GbkText("[$&]")), "[a1] [b2]");
  // With no argument each match is replaced by nothing, leaving the space between them.
  EXPECT_EQ(matcher.replace(), " ");
}

TEST_F(RegexMatcherTest, RunawayPatternFailsInsteadOfHanging) {
  // Catastrophic backtracking makes execute return false rather than block the test.
  EXPECT_FALSE(matcher.execute("(a+)+$", std::string(40, 'a') + "!"));
}

TEST_F(RegexMatcherTest, CloneSharesTheMatches) {
  ASSERT_TRUE(matcher.execute("\\d", "1 2 3"));
  auto copy = matcher.clone();
  EXPECT_EQ(copy->match_count(), 3);
  EXPECT_EQ(copy->match_text(3), "3");
  EXPECT_EQ(copy->pattern(), "\\d");
  ASSERT_TRUE(copy->execute("x", "x"));
  // The copy starts with the source's results, but a later execute on the copy leaves the source's
  // matches as they were.
  EXPECT_EQ(matcher.match_count(), 3);
}

TEST_F(RegexMatcherTest, ComCountRisesOncePerInitAndFallsOncePerObject) {
  const std::int32_t before = platform::com_init_count();
  {
    RegexMatcher local;
    local.init();
    local.execute("a", "a");
    EXPECT_EQ(platform::com_init_count(), before + 1);
    auto copy = local.clone();
    EXPECT_EQ(platform::com_init_count(), before + 1);
  }
  // init raised the count once and clone not at all, yet both objects lower it on destruction,
  // ending one below before; CoInitialize puts it back.
  EXPECT_EQ(platform::com_init_count(), before - 1);
  win32::CoInitialize(nullptr);
}

TEST(RegexMatcherWithoutComponent, EveryOperationFailsQuietly) {
  // Registering an empty factory takes the component away, and the factory it returns is
  // registered again at the end.
  const platform::ComFactory regexp = platform::com_register_component("VBScript.RegExp", {});
  RegexMatcher matcher;
  matcher.init();
  EXPECT_FALSE(matcher.execute("a", "a"));
  EXPECT_EQ(matcher.pattern(), "");
  EXPECT_EQ(matcher.replace(GbkText("b")), "");
  EXPECT_EQ(matcher.match_count(), 0);
  EXPECT_EQ(matcher.match_text(1), "");
  platform::com_register_component("VBScript.RegExp", regexp);
}

}  // namespace
}  // namespace lilan
