#include "web/marker_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "web/marker_texts_b.h"
#include "web/marker_texts_winhttp.h"

namespace lilan {
namespace {

struct BetweenCase {
  std::string_view text;
  std::string left;
  std::string_view right;
  OptionalArg<std::int32_t> start;
  std::string_view result;
  std::string_view exact_case_result;
};

const BetweenCase kBetweenCases[] = {
    {"a[b]c", "[", "]", {}, "b", "b"},
    {"[b]", "[", "]", {}, "b", "b"},
    {"[x][y]", "[", "]", {}, "x", "x"},
    {"ab", "a", "b", {}, "", ""},
    {"x=1;y=2", "y=", ";", {}, "", ""},
    {"ABC", "a", "c", {}, "B", ""},
    {"abc", "c", "x", {}, "", ""},
    {"a1b a2b", "a", "b", 3, "2", "2"},
    {"a1b", "a", "b", 4, "", ""},
    {"a1b", "a", "b", -5, "1", "1"},
    {"a;b;c", "", ";", 3, "a", "a"},
    {"Set-Cookie: a=1; path=/", "Set-Cookie:", ";", {}, " a=1", " a=1"},
    {"say \"hi\" now", "#\xD2\xFD\xBA\xC5", "#\xD2\xFD\xBA\xC5", {}, "hi", "hi"},  // #引号
    {"abc", "a", "", {}, "", ""},
    {"", "", "", {}, "", ""},
    {"", "a", "b", {}, "", ""},
};

TEST(TextBetween, IgnoresAsciiCaseUnlessAskedToMatchIt) {
  for (const auto& c : kBetweenCases) {
    EXPECT_EQ(text_between(c.text, c.left, c.right, c.start), c.result) << c.text;
    EXPECT_EQ(text_between(c.text, c.left, c.right, c.start, true), c.exact_case_result) << c.text;
  }
}

TEST(TextBetweenB, BehavesAsTextBetween) {
  for (const auto& c : kBetweenCases) {
    EXPECT_EQ(text_between_b(c.text, c.left, c.right, c.start), c.result) << c.text;
    EXPECT_EQ(text_between_b(c.text, c.left, c.right, c.start, true), c.exact_case_result)
        << c.text;
  }
}

TEST(TextBetweenWinHttp, MatchesExactCaseUnlessAskedToIgnoreIt) {
  for (const auto& c : kBetweenCases) {
    EXPECT_EQ(text_between_winhttp(c.text, c.left, c.right, c.start), c.exact_case_result)
        << c.text;
    EXPECT_EQ(text_between_winhttp(c.text, c.left, c.right, c.start, true), c.result) << c.text;
  }
}

TEST(TextBetween, SkipsAMarkerByteThatIsTheTrailOfAGbkCharacter) {
  // 81 5B is one GBK character whose trail byte reads as "[".
  EXPECT_EQ(text_between("\x81[[x]", "[", "]"), "x");
}

struct HeaderCase {
  std::string_view line;
  std::string_view value;
};

const HeaderCase kHeaderCases[] = {
    {"Content-Type: text/html", "text/html"},
    {"Host: h:8080", "h:8080"},
    {"no colon here", ""},
    {"Name:", ""},
    {"Name:\tvalue\r", "\tvalue\r"},
    {"Name: \xA1\xA1value  ", "value"},  // a full-width space before the value
    {"", ""},
};

TEST(HeaderValue, TrimsTheTextAfterTheFirstColon) {
  for (const auto& c : kHeaderCases) {
    EXPECT_EQ(header_value(c.line), c.value) << c.line;
    EXPECT_EQ(header_value_b(c.line), c.value) << c.line;
  }
}

}  // namespace
}  // namespace lilan
