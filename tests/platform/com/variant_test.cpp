/*
 * Tests the Variant value type: conversion to text by the usual variant rules, text that goes in
 * as GBK and is held as UTF-16, coercion of strings and other kinds to numbers and booleans, and
 * the assign, copy and clear helpers.
 */
#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/gbk.h"

namespace lilan::platform {
namespace {

struct TextCase {
  const char* name;
  Variant value;
  std::string text;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class VariantToText : public testing::TestWithParam<TextCase> {};

TEST_P(VariantToText, FollowsTheStandardConversion) {
  EXPECT_EQ(variant_to_text(GetParam().value), GetParam().text);
}

// Doubles print with 15 significant digits, so 1/3 gives "0.333333333333333". Very large and very
// small values use E notation with a signed exponent of at least two digits. true gives "-1".
// Bytes and objects give "". The text stops at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Values, VariantToText,
    testing::Values(TextCase{"Empty", Variant(), ""}, TextCase{"Null", VariantNull{}, ""},
                    TextCase{"Int", -42, "-42"}, TextCase{"IntegralDouble", 30.0, "30"},
                    TextCase{"Fraction", 0.1, "0.1"},
                    TextCase{"Third", 1.0 / 3, "0.333333333333333"},
                    TextCase{"NegativeZero", -0.0, "0"}, TextCase{"Large", 1e21, "1E+21"},
                    TextCase{"Tiny", 1.5e-7, "1.5E-07"}, TextCase{"True", true, "-1"},
                    TextCase{"False", false, "0"}, TextCase{"Bytes", ByteSet{0x41}, ""},
                    TextCase{"NulEndsTheText", Variant(std::u16string(u"ab\0cd", 5)), "ab"},
                    TextCase{"LeadingNul", Variant(std::u16string(u"\0cd", 3)), ""},
                    TextCase{"Object", ComObject(), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Variant, TextCrossesAsUtf16AndBackAsGbk) {
  const std::string gbk = test::gbk("中文 \"引号\" \\ 反斜杠");
  const Variant value(gbk);
  ASSERT_NE(value.as_string(), nullptr);
  EXPECT_EQ(*value.as_string(), u"中文 \"引号\" \\ 反斜杠");
  EXPECT_EQ(variant_to_text(value), gbk);
}

TEST(Variant, StringsConvertToNumbersAndBools) {
  // Surrounding spaces are allowed; letters, empty text and hex notation are rejected. Null gives
  // nullopt while Empty gives 0, and true gives −1.
  EXPECT_EQ(variant_change_to_number(Variant(" 12.5 ")), 12.5);
  EXPECT_EQ(variant_change_to_number(Variant("abc")), std::nullopt);
  EXPECT_EQ(variant_change_to_number(Variant("")), std::nullopt);
  EXPECT_EQ(variant_change_to_number(Variant("0x10")), std::nullopt);
  EXPECT_EQ(variant_change_to_number(Variant(VariantNull{})), std::nullopt);
  EXPECT_EQ(variant_change_to_number(Variant(true)), -1.0);
  EXPECT_EQ(variant_change_to_number(Variant()), 0.0);
  EXPECT_EQ(variant_change_to_bool(Variant("True")), true);
  EXPECT_EQ(variant_change_to_bool(Variant("0")), false);
  // Any nonzero number counts as true; "yes" is not a boolean word.
  EXPECT_EQ(variant_change_to_bool(Variant(2.5)), true);
  EXPECT_EQ(variant_change_to_bool(Variant("yes")), std::nullopt);
}

TEST(Variant, AssignCopyAndClear) {
  Variant bytes;
  variant_assign(bytes, ByteSet{0, 1, 2});
  ASSERT_NE(bytes.as_bytes(), nullptr);
  EXPECT_EQ(*bytes.as_bytes(), (ByteSet{0, 1, 2}));
  Variant copy;
  variant_copy(copy, bytes);
  // Clearing the source leaves the copy's bytes unchanged.
  variant_clear(bytes);
  EXPECT_TRUE(bytes.is_empty());
  EXPECT_EQ(*copy.as_bytes(), (ByteSet{0, 1, 2}));
}

}  // namespace
}  // namespace lilan::platform
