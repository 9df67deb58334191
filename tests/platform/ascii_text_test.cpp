#include "platform/ascii_text.h"

#include <gtest/gtest.h>

namespace lilan::platform {
namespace {

// Only A to Z and a to z change case: GBK bytes and the Latin-1 letters that a locale would
// fold (C9 and E9 are É and é there) stay as they are.
TEST(AsciiText, OnlyAsciiLettersChangeCase) {
  for (int value = 0; value < 256; ++value) {
    const auto c = static_cast<char>(value);
    const bool upper = value >= 'A' && value <= 'Z';
    const bool lower = value >= 'a' && value <= 'z';
    EXPECT_EQ(ascii_lower(c), upper ? static_cast<char>(value + 32) : c) << value;
    EXPECT_EQ(ascii_upper(c), lower ? static_cast<char>(value - 32) : c) << value;
  }
  EXPECT_EQ(ascii_lowercase("AdoDB.Stream\xC9\xD2\xFD"), "adodb.stream\xC9\xD2\xFD");
}

TEST(AsciiText, EqualityIgnoresAsciiCaseOnly) {
  EXPECT_TRUE(ascii_iequals("Content-Type", "content-TYPE"));
  EXPECT_FALSE(ascii_iequals("Content-Type", "Content-Typ"));
  EXPECT_FALSE(ascii_iequals("\xC9", "\xE9"));
  EXPECT_TRUE(ascii_iequals(u"HTTPS", "https"));
  EXPECT_FALSE(ascii_iequals(u"\u00C9", "\xE9"));
  EXPECT_FALSE(ascii_iequals(u"\u212A", "k"));  // the Kelvin sign folds to k only in Unicode
}

TEST(AsciiText, TrimmingTakesSpacesAndTabsUnlessToldOtherwise) {
  EXPECT_EQ(trim_blanks(" \t value with  inner blanks\t "), "value with  inner blanks");
  EXPECT_EQ(trim_blanks(" \t "), "");
  EXPECT_EQ(trim_blanks(""), "");
  EXPECT_EQ(trim_blanks("\r value\n"), "\r value\n");
  EXPECT_EQ(trim_blanks("\xA1\xA1value\xA1\xA1"), "\xA1\xA1value\xA1\xA1");
  EXPECT_EQ(trim_blanks("\r value \r\r", " \t\r"), "value");
}

}  // namespace
}  // namespace lilan::platform
