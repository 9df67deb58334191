/*
 * Tests the byte-based text functions on GBK text. A byte of 0x80 or more starts a two-byte
 * character unless it is the text's last byte. Fixed cases cover length, concatenation,
 * comparison, clamped cutting, character codes, searching, lowering, trimming, replacing and
 * splitting; positions are 1-based, and -1 means not found. Two randomized tests then check
 * searching, replacing, splitting, trimming and space removal against ReferenceWalk, a plain
 * character walk, over thousands of short texts.
 */
#include "text/text_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/gbk.h"

namespace lilan {
namespace {

using test::gbk;
using test::hex;

TEST(TextOps, LengthCountsBytes) {
  EXPECT_EQ(text_length(""), 0);
  EXPECT_EQ(text_length("abc"), 3);
  // 中文 is four bytes in GBK, and a adds one more.
  EXPECT_EQ(text_length(gbk("中文a")), 5);
}

TEST(TextOps, ConcatJoinsInOrderSkippingEmptyParts) {
  EXPECT_EQ(text_concat("a", "", "bc"), "abc");
  // An empty GbkText and an empty string_view join to empty text.
  EXPECT_EQ(text_concat(GbkText(), std::string_view()), "");
  // Twelve parts in one call, each joined in argument order.
  EXPECT_EQ(text_concat("1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"),
            "123456789101112");
}

struct CompareCase {
  std::string a;
  std::string b;
  std::int32_t expected;
};

// gtest prints each parameter through this PrintTo, so a failing case shows its bytes in hex
// instead of raw GBK.
void PrintTo(const CompareCase& c, std::ostream* out) { *out << hex(c.a) << " vs " << hex(c.b); }

class TextCompareTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(TextCompareTest, ComparesUnsignedBytes) {
  const auto& c = GetParam();
  EXPECT_EQ(text_compare(c.a, c.b), c.expected) << hex(c.a) << " vs " << hex(c.b);
}

// These cases expect exactly -1, 0 or 1. A shorter prefix sorts first, and a sorts after A because
// 0x61 is above 0x41.
INSTANTIATE_TEST_SUITE_P(Cases, TextCompareTest,
                         ::testing::Values(CompareCase{"", "", 0}, CompareCase{"abc", "abc", 0},
                                           CompareCase{"ab", "abc", -1},
                                           CompareCase{"abc", "ab", 1}, CompareCase{"a", "A", 1},
                                           // 0x80 and above sort after ASCII
                                           CompareCase{"\xD6", "z", 1}, CompareCase{"", "a", -1}));

struct CutCase {
  const char* name;
  std::string result;
  std::string expected;
};

// Cuts count bytes, so text_left can split a character, keeping only 中's first byte. Unlike
// bytes_mid, text_mid gives empty text for position 0. text_mid(zhongwen, 2, 10000000) starts at
// byte 2, D0, and runs to the end.
TEST(TextOps, CuttingClampsAndCountsRawBytes) {
  const std::string zhongwen = gbk("中文");  // D6 D0 CE C4
  const CutCase cases[] = {
      {"left 1 of 中文", text_left(zhongwen, 1), "\xD6"},
      {"left 0", text_left("abc", 0), ""},
      {"left negative", text_left("abc", -3), ""},
      {"left beyond", text_left("abc", 10), "abc"},
      {"left of empty", text_left("", 2), ""},
      {"right 3 of 中文", text_right(zhongwen, 3), "\xD0\xCE\xC4"},
      {"right 0", text_right("abc", 0), ""},
      {"right negative", text_right("abc", -1), ""},
      {"right beyond", text_right("abc", 10), "abc"},
      {"mid 2 huge", text_mid(zhongwen, 2, 10000000), "\xD0\xCE\xC4"},
      {"mid inside", text_mid("abcdef", 2, 3), "bcd"},
      {"mid at last byte", text_mid("abc", 3, 5), "c"},
      {"mid position 0", text_mid("abc", 0, 2), ""},
      {"mid beyond", text_mid("abc", 4, 1), ""},
      {"mid n 0", text_mid("abc", 1, 0), ""},
      {"mid n negative", text_mid("abc", 1, -1), ""},
      {"spaces 3", spaces_text(3), "   "},
      {"spaces 0", spaces_text(0), ""},
      {"spaces negative", spaces_text(-2), ""},
  };
  // Comparing the hex forms shows any difference as readable bytes.
  for (const auto& c : cases) EXPECT_EQ(hex(c.result), hex(c.expected)) << c.name;
}

TEST(TextOps, CharToTextKeepsTheLowByte) {
  EXPECT_EQ(char_to_text('A'), "A");
  // Only the low byte counts: 0x141 keeps 0x41, which is A. -42 as a byte is 256 - 42 = 214 =
  // 0xD6.
  EXPECT_EQ(char_to_text(0x141), "A");
  EXPECT_EQ(char_to_text(-42), "\xD6");
  // A low byte of zero gives empty text, as 0 and 0x100 show.
  EXPECT_EQ(char_to_text(0), "");
  EXPECT_EQ(char_to_text(0x100), "");
}

TEST(TextOps, CharCodeAtIsSignedAndZeroOutside) {
  const std::string zhong = gbk("中");
  // The code is the byte read as signed: 中's first byte 0xD6 is 214 - 256 = -42, and its second,
  // 0xD0, is 208 - 256 = -48. With no position given, the first byte is read.
  EXPECT_EQ(char_code_at(zhong), -42);
  EXPECT_EQ(char_code_at(zhong, 2), -48);
  EXPECT_EQ(char_code_at("aB", 2), 'B');
  EXPECT_EQ(char_code_at("", 1), 0);
  EXPECT_EQ(char_code_at("ab", 3), 0);
  // Position 0 and positions past the end give 0.
  EXPECT_EQ(char_code_at("ab", 0), 0);
}

struct FindCase {
  std::string text;
  std::string sought;
  std::int32_t start;
  bool ignore_case;
  std::int32_t expected;
};

void PrintTo(const FindCase& c, std::ostream* out) {
  *out << hex(c.sought) << " in " << hex(c.text) << " from " << c.start
       << (c.ignore_case ? " ignoring case" : "");
}

class TextFindTest : public ::testing::TestWithParam<FindCase> {};

// The result is the 1-based byte position of the match. The search steps over two-byte characters,
// so it matches only where a character starts; with ignore_case only A to Z fold.
TEST_P(TextFindTest, WalksCharacters) {
  const auto& c = GetParam();
  EXPECT_EQ(text_find(c.text, c.sought, c.start, c.ignore_case), c.expected)
      << hex(c.sought) << " in " << hex(c.text) << " from " << c.start;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFindTest,
    ::testing::Values(
        FindCase{"hello world", "o", 1, false, 5}, FindCase{"hello world", "o", 6, false, 8},
        FindCase{"hello world", "O", 1, false, -1}, FindCase{"hello world", "WORLD", 1, true, 7},
        FindCase{"hello", "xyz", 1, false, -1}, FindCase{"ab", "abc", 1, false, -1},
        // 丄 is 81 41: its second byte is no A
        FindCase{"\x81\x41\x41", "A", 1, false, 3},
        // the second bytes fold: 乤 (81 61) matches 丄 (81 41) ignoring case
        FindCase{"\x81\x41", "\x81\x61", 1, true, 1},
        FindCase{"\x81\x41", "\x81\x61", 1, false, -1},
        // a start on a second byte makes it a first byte: 中 then A
        FindCase{"\xD6\xD0\x41", "A", 2, false, -1}, FindCase{"\xD6\xD0\x41", "A", 1, false, 3},
        FindCase{"\xD6\xD0\xD6\xD0", "\xD0\xD6", 1, false, -1},
        FindCase{"\xD6\xD0\xD6\xD0", "\xD0\xD6", 2, false, 2},
        // a lone high byte at the end is compared before the walk ends there
        FindCase{"a\xB0", "\xB0", 1, false, 2}, FindCase{"abc", "", 1, false, 1},
        FindCase{"abc", "", 3, false, 1}, FindCase{"", "", 1, false, -1},
        FindCase{"", "a", 1, false, -1}, FindCase{"abc", "a", 0, false, 1},
        FindCase{"abc", "a", -5, false, 1}, FindCase{"abc", "c", 3, false, 3},
        FindCase{"abc", "", 4, false, -1}, FindCase{"abc", "c", 4, false, -1},
        FindCase{"abc", "c", 1000, false, -1},
        // only A to Z fold: full-width Ａ (A3 C1) and ａ (A3 E1) stay apart
        FindCase{"\xA3\xC1", "\xA3\xE1", 1, true, -1},
        FindCase{"Set-Cookie: x", "set-cookie", 1, true, 1}, FindCase{"[\\]", "{|}", 1, true, -1}));

struct FindLastCase {
  std::string text;
  std::string sought;
  bool ignore_case;
  std::int32_t expected;
};

void PrintTo(const FindLastCase& c, std::ostream* out) {
  *out << hex(c.sought) << " in " << hex(c.text) << (c.ignore_case ? " ignoring case" : "");
}

class TextFindLastTest : public ::testing::TestWithParam<FindLastCase> {};

// The result is the 1-based start of the last character at which sought matches, with overlaps
// counted.
TEST_P(TextFindLastTest, WalksCharacters) {
  const auto& c = GetParam();
  EXPECT_EQ(text_find_last(c.text, c.sought, c.ignore_case), c.expected)
      << hex(c.sought) << " in " << hex(c.text);
}

// In aaa the last aa starts at 2. In 41 81 41 only the first A is a character, since 81 41 is one
// character. In D6 D0 D6 D0 the characters start at 1 and 3, so D0 D6 never matches, while D6 D0
// last matches at 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFindLastTest,
    ::testing::Values(FindLastCase{"aaa", "aa", false, 2}, FindLastCase{"a.b.c", ".", false, 4},
                      FindLastCase{"abc", "x", false, -1}, FindLastCase{"aBc", "b", true, 2},
                      FindLastCase{"aBc", "b", false, -1},
                      FindLastCase{"\x41\x81\x41", "A", false, 1},
                      FindLastCase{"\xD6\xD0\xD6\xD0", "\xD0\xD6", false, -1},
                      FindLastCase{"\xD6\xD0\xD6\xD0", "\xD6\xD0", false, 3},
                      FindLastCase{"abc", "", false, 1}, FindLastCase{"", "", false, -1},
                      FindLastCase{"", "a", false, -1}, FindLastCase{"ab\xB0", "\xB0", false, 3}));

struct TransformCase {
  std::string text;
  std::string expected;
};

// In 81 41 41 the second byte of 81 41 stays, and only the lone 41 after it is lowered.
TEST(TextOps, ToLowerLowersOnlySingleByteLetters) {
  const TransformCase cases[] = {
      {"ABC xyz-Q", "abc xyz-q"}, {"\x81\x41\x41", "\x81\x41\x61"},
      {"\xA3\xC1Z", "\xA3\xC1z"},  // full-width Ａ stays
      {"Z\xB0", "z\xB0"},         {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(hex(text_to_lower(c.text)), hex(c.expected)) << hex(c.text);
}

// Only 0x20 and the full-width A1 A1 count as spaces; tab, CR and LF stay. A lone high byte at the
// end goes together with any spaces before it, so both " ab\xB0" and "ab \xB0" give ab.
TEST(TextOps, TrimDropsOnlyLeadingAndTrailingSpaces) {
  const std::string fw = "\xA1\xA1";  // full-width space
  const TransformCase cases[] = {
      {"  a b  ", "a b"},
      {"\tab\t", "\tab\t"},
      {fw + "a" + fw + "b " + fw + fw + " ", "a" + fw + "b"},
      {"   ", ""},
      {fw + fw, ""},
      {"", ""},
      // 81 A1 is one character, so the A1 A1 behind it is a full-width space
      {"a\x81\xA1\xA1\xA1 ", "a\x81\xA1"},
      // A1 20 is one character: its 20 is no space
      {"a\xA1\xA1\xA1 ", "a\xA1\xA1\xA1 "},
      // a lone high byte at the end is half a character and goes
      {" ab\xB0", "ab"},
      {"ab \xB0", "ab"},
      {"\xB0", ""},
      {gbk("中文") + " ", gbk("中文")},
      {"a\r\n", "a\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex(text_trim(c.text)), hex(c.expected)) << hex(c.text);
}

// In x A1 A1 A1 20 y, A1 A1 is one space and is removed, while A1 20 is one character and is kept.
// A lone high byte at the end is dropped.
TEST(TextOps, RemoveSpacesDropsEverySpaceCharacter) {
  const TransformCase cases[] = {
      {"a b\xA1\xA1"
       "c\td",
       "abc\td"},
      {"  ", ""},
      {"", ""},
      {"x\x81\xA1\xA1\xA1 y", "x\x81\xA1y"},
      {"x\xA1\xA1\xA1 y", "x\xA1 y"},
      {"a b\xB0", "ab"},
      {gbk("中 文"), gbk("中文")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex(text_remove_spaces(c.text)), hex(c.expected)) << hex(c.text);
  }
}

struct ReplaceCase {
  std::string text;
  std::string sought;
  std::string replacement;
  OptionalArg<std::int32_t> count;
  bool case_sensitive;
  std::string expected;
};

void PrintTo(const ReplaceCase& c, std::ostream* out) {
  *out << hex(c.sought) << " in " << hex(c.text) << " by " << hex(c.replacement);
  if (c.count) *out << " count " << *c.count;
  if (!c.case_sensitive) *out << " ignoring case";
}

class TextReplaceTest : public ::testing::TestWithParam<ReplaceCase> {};

// count and case_sensitive are passed through unchanged from each case.
TEST_P(TextReplaceTest, ReplacesLeftmostFirst) {
  const auto& c = GetParam();
  EXPECT_EQ(hex(text_replace(c.text, c.sought, c.replacement, c.count, c.case_sensitive)),
            hex(c.expected))
      << hex(c.sought) << " in " << hex(c.text);
}

// An empty or negative count replaces every match, 0 replaces none, and 1 replaces only the
// leftmost. Matches do not overlap: aaa with aa becomes ba, because the search resumes after the
// replaced part. With case_sensitive false, 81 41 matches 81 61 because their second bytes fold,
// as in text_find.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextReplaceTest,
    ::testing::Values(ReplaceCase{"a-b-c", "-", "+", {}, true, "a+b+c"},
                      ReplaceCase{"a-b-c", "-", "+", 1, true, "a+b-c"},
                      ReplaceCase{"a-b-c", "-", "+", 0, true, "a-b-c"},
                      ReplaceCase{"a-b-c", "-", "+", -1, true, "a+b+c"},
                      ReplaceCase{"a-b-c", "-", "", {}, true, "abc"},
                      ReplaceCase{"a-b", "", "+", {}, true, "a-b"},
                      ReplaceCase{"", "a", "b", {}, true, ""},
                      ReplaceCase{"aaa", "aa", "b", {}, true, "ba"},
                      // the replacement is never searched again
                      ReplaceCase{"aXa", "a", "aa", {}, true, "aaXaa"},
                      ReplaceCase{"SET-COOKIE: a\r\nset-Cookie: b",
                                  "set-cookie",
                                  "Set-Cookie",
                                  {},
                                  false,
                                  "Set-Cookie: a\r\nSet-Cookie: b"},
                      ReplaceCase{"Ab", "a", "x", {}, true, "Ab"},
                      // the A inside 丄 is no match; the lone high byte at the end is kept
                      ReplaceCase{"\x81\x41\x41\xB0", "A", "b", {}, true, "\x81\x41\x62\xB0"},
                      ReplaceCase{"\x81\x41", "\x81\x61", "x", {}, false, "x"},
                      ReplaceCase{"ab", "abc", "x", {}, true, "ab"}));

struct SplitCase {
  std::string text;
  std::string delimiter;
  std::vector<std::string> expected;
};

void PrintTo(const SplitCase& c, std::ostream* out) {
  *out << hex(c.text) << " at " << hex(c.delimiter);
}

class TextSplitTest : public ::testing::TestWithParam<SplitCase> {};

// items() gives the pieces as a vector of strings, compared in order.
TEST_P(TextSplitTest, KeepsPiecesInOrder) {
  const auto& c = GetParam();
  EXPECT_EQ(text_split(c.text, c.delimiter).items(), c.expected) << hex(c.text);
}

// Consecutive delimiters make an empty piece, but a trailing delimiter adds none, so ";" gives one
// empty piece. Empty text gives no pieces, and an empty delimiter gives the whole text. Splitting
// is case sensitive, so b does not split at B.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextSplitTest,
    ::testing::Values(SplitCase{"a;;b;", ";", {"a", "", "b"}}, SplitCase{";a", ";", {"", "a"}},
                      SplitCase{"", ";", {}}, SplitCase{"a;b", "", {"a;b"}},
                      SplitCase{"abc", ";", {"abc"}}, SplitCase{";", ";", {""}},
                      SplitCase{"a\r\nb\r\n\r\nc", "\r\n", {"a", "b", "", "c"}},
                      SplitCase{"a;B;b", "b", {"a;B;"}},
                      // 81 3B is one character, so its 3B splits nothing
                      SplitCase{"x\x81;y;z", ";", {"x\x81;y", "z"}},
                      SplitCase{"a;\xB0", ";", {"a", "\xB0"}}));

struct MultibyteCompareCase {
  std::string a;
  std::string b;
  bool case_sensitive;
  bool equal;
};

// Most cases check only whether the result is 0. With case_sensitive false, only single-byte
// letters fold, so 中文a equals 中文A, but 81 61 differs from 81 41.
TEST(TextOps, CompareMultibyteFoldsOnlySingleByteLetters) {
  const MultibyteCompareCase cases[] = {
      {"Location: ", "location: ", false, true},
      {"Location: ", "location: ", true, false},
      {"abc", "abc", true, true},
      {"abc", "abcd", false, false},
      {"", "", true, true},
      {"", "a", false, false},
      // 81 61 and 81 41 are two characters with differing second bytes
      {"\x81\x61", "\x81\x41", false, false},
      {gbk("中文a"), gbk("中文A"), false, true},
      {gbk("中"), gbk("文"), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_compare_multibyte(c.a, c.b, c.case_sensitive) == 0, c.equal)
        << hex(c.a) << " vs " << hex(c.b);
  }
  EXPECT_EQ(text_compare_multibyte("a", "b", true), -1);
  // Unequal results keep their sign: -1 when a sorts first, and 1 when the first text is longer
  // with the same start.
  EXPECT_EQ(text_compare_multibyte("ab", "a", true), 1);
}

// A plain character walk, as simple as can be, to check the fast searches against.
class ReferenceWalk {
 public:
  // Returns the 0-based start of the first character at or after from where sought matches. from
  // is taken as a character start, just as text_find treats its start.
  static std::int32_t find(std::string_view text, std::string_view sought, std::size_t from,
                           bool ignore_case) {
    for (std::size_t p = from; p < text.size(); p += step(text, p)) {
      if (matches(text, p, sought, ignore_case)) return static_cast<std::int32_t>(p);
    }
    return -1;
  }

  static bool matches(std::string_view text, std::size_t p, std::string_view sought,
                      bool ignore_case) {
    // p is always below text.size() when find calls this, so the subtraction cannot wrap.
    if (text.size() - p < sought.size()) return false;
    for (std::size_t i = 0; i < sought.size(); ++i) {
      if (fold(text[p + i], ignore_case) != fold(sought[i], ignore_case)) return false;
    }
    return true;
  }

  // The text's characters in order; a high byte at the very end stands alone.
  static std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> result;
    for (std::size_t p = 0; p < text.size(); p += step(text, p)) {
      result.emplace_back(text.substr(p, step(text, p)));
    }
    return result;
  }

 private:
  static std::size_t step(std::string_view text, std::size_t p) {
    // A high byte starts a two-byte character unless it is the last byte.
    return static_cast<unsigned char>(text[p]) >= 0x80 && p + 1 < text.size() ? 2 : 1;
  }
  static char fold(char c, bool ignore_case) {
    // Only A to Z fold, by adding 32 to reach a to z.
    return ignore_case && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
};

// Texts of a few troublesome bytes: long runs of high bytes, letters of both cases, the
// delimiter and the byte A1, so that candidates often fall on second bytes.
TEST(TextOps, SearchesAgreeWithAPlainCharacterWalk) {
  // A fixed seed makes every run test the same texts, so a failure repeats.
  std::mt19937 random(20240501);
  const std::string alphabet = "aA;\x81\xA1\xB0";
  const auto random_text = [&](std::size_t max_length) {
    // Lengths run from 0 to max_length.
    std::string text(random() % (max_length + 1), ' ');
    for (auto& c : text) c = alphabet[random() % alphabet.size()];
    return text;
  };
  for (int round = 0; round < 3000; ++round) {
    const auto text = random_text(24);
    const auto sought = random_text(3);
    // An empty sought text is skipped; the fixed cases cover it.
    if (sought.empty()) continue;
    const bool ignore_case = round % 2 == 0;
    // start runs from 0 to size + 1, which covers both the clamp below 1 and a start past the end.
    const auto start = static_cast<std::int32_t>(random() % (text.size() + 2));
    SCOPED_TRACE(hex(sought) + " in " + hex(text) + " from " + std::to_string(start));

    // The reference searches only the tail from the 1-based start, with 0 clamped to 1. Cutting
    // the text there makes from a character start, as text_find does with a start on a second
    // byte. The reference's 0-based answer in the tail becomes a 1-based position through + from +
    // 1. For example, start 3 gives from 2, and a match at tail offset 1 gives 4.
    const auto from = static_cast<std::size_t>(std::max(start, 1) - 1);
    const auto expected_find =
        from < text.size()
            ? ReferenceWalk::find(std::string_view(text).substr(from), sought, 0, ignore_case)
            : -1;
    EXPECT_EQ(text_find(text, sought, start, ignore_case),
              expected_find < 0 ? -1 : expected_find + static_cast<std::int32_t>(from) + 1);

    // The last match is found by repeated forward searches, each beginning one character after the
    // previous match, so overlapping matches count.
    std::int32_t expected_last = -1;
    for (auto p = ReferenceWalk::find(text, sought, 0, ignore_case); p >= 0;) {
      expected_last = p + 1;
      const auto next =
          static_cast<std::size_t>(p) + (static_cast<unsigned char>(text[p]) >= 0x80 &&
                                                 static_cast<std::size_t>(p) + 1 < text.size()
                                             ? 2
                                             : 1);
      p = next < text.size() ? ReferenceWalk::find(text, sought, next, ignore_case) : -1;
    }
    EXPECT_EQ(text_find_last(text, sought, ignore_case), expected_last);

    // text_replace takes case_sensitive, and ignore_case is passed in that place, so the reference
    // folds exactly when ignore_case is false. After each match the search resumes right past it,
    // so replaced text is never searched again.
    std::string expected_replace;
    std::vector<std::string> expected_split;
    std::size_t p = 0;
    std::size_t piece = 0;
    for (auto found = ReferenceWalk::find(text, sought, 0, !ignore_case); found >= 0;
         found = ReferenceWalk::find(text, sought, p, !ignore_case)) {
      expected_replace += text.substr(p, static_cast<std::size_t>(found) - p) + "#";
      p = static_cast<std::size_t>(found) + sought.size();
    }
    expected_replace += text.substr(p);
    // Splitting is case sensitive, so this reference search never folds.
    for (auto found = ReferenceWalk::find(text, sought, 0, false); found >= 0;
         found = ReferenceWalk::find(text, sought, piece, false)) {
      expected_split.push_back(text.substr(piece, static_cast<std::size_t>(found) - piece));
      piece = static_cast<std::size_t>(found) + sought.size();
    }
    // The remainder is added only when not empty, so a trailing delimiter or empty text adds no
    // piece.
    if (piece < text.size()) expected_split.push_back(text.substr(piece));
    EXPECT_EQ(hex(text_replace(text, sought, "#", {}, ignore_case)), hex(expected_replace));
    EXPECT_EQ(text_split(text, sought).items(), expected_split);
  }
}

TEST(TextOps, SpacesAgreeWithAPlainCharacterWalk) {
  std::mt19937 random(20240502);
  // A1 appears twice so that A1 A1 spaces and A1-led characters come up often.
  const std::string alphabet = " a\x81\xA1\xA1";
  // A space is the single byte 20 or the full-width A1 A1.
  const auto is_space = [](const std::string& c) { return c == " " || c == "\xA1\xA1"; };
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 16, ' ');
    for (auto& c : text) c = alphabet[random() % alphabet.size()];
    SCOPED_TRACE(hex(text));

    auto characters = ReferenceWalk::characters(text);
    // A lone high byte at the end is half a character, and both functions drop it.
    if (!characters.empty() && characters.back().size() == 1 &&
        static_cast<unsigned char>(characters.back()[0]) >= 0x80) {
      characters.pop_back();  // half a character
    }
    std::string removed;
    for (const auto& c : characters) {
      if (!is_space(c)) removed += c;
    }
    auto first = std::ranges::find_if_not(characters, is_space);
    // base() turns the reverse match into the forward end just past the last non-space character.
    auto last = std::find_if_not(characters.rbegin(), characters.rend(), is_space).base();
    std::string trimmed;
    // When every character is a space, first lies past last, and trimmed stays empty.
    for (auto it = first; it < last; ++it) trimmed += *it;

    EXPECT_EQ(hex(text_remove_spaces(text)), hex(removed));
    EXPECT_EQ(hex(text_trim(text)), hex(trimmed));
  }
}

}  // namespace
}  // namespace lilan
