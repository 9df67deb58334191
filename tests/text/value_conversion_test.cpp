/*
 * Checks the text conversions: decimal text for ints and doubles, text of byte sets up to their
 * first zero byte, copying of text views, and reading of a leading integer. The integer reader
 * accepts GBK full-width digits, signs and spaces and clamps results to the int32 range. Also
 * covers unsigned upper-case hex, a bitwise OR of any number of arguments, and truncation of
 * doubles to int64, which saturates out-of-range values and maps NaN to zero.
 */
#include "text/value_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/gbk.h"

namespace lilan {
namespace {

using test::gbk;

TEST(ValueConversion, IntToTextIsDecimal) {
  EXPECT_EQ(value_to_text(0), "0");
  EXPECT_EQ(value_to_text(-5), "-5");
  EXPECT_EQ(value_to_text(1041), "1041");
  // The minimum is the one int32 value whose magnitude does not fit in int32, so this checks that
  // it still prints whole.
  EXPECT_EQ(value_to_text(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

struct DoubleCase {
  double value;
  const char* expected;
};

// Lets gtest name a failing parameter by its expected text instead of dumping the struct's bytes.
void PrintTo(const DoubleCase& c, std::ostream* out) { *out << c.expected; }

class DoubleToTextTest : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleToTextTest, PrintsThirteenDigitsAndThreeExponentDigits) {
  EXPECT_EQ(value_to_text(GetParam().value), GetParam().expected);
}

// The cases match %.13g with exponents padded to three digits. 1e12 still prints in full while
// 1e13 switches to exponent form, 0.0001 stays fixed while 0.00001 does not, and 1/3 keeps
// thirteen significant digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DoubleToTextTest,
    ::testing::Values(DoubleCase{0.1, "0.1"}, DoubleCase{3.0, "3"}, DoubleCase{0.0, "0"},
                      DoubleCase{-2.5, "-2.5"}, DoubleCase{0.0001, "0.0001"},
                      DoubleCase{0.00001, "1e-005"}, DoubleCase{1e13, "1e+013"},
                      DoubleCase{1e12, "1000000000000"}, DoubleCase{-1.5e-7, "-1.5e-007"},
                      DoubleCase{123456789012345.0, "1.234567890123e+014"},
                      DoubleCase{1.0 / 3.0, "0.3333333333333"}, DoubleCase{1e100, "1e+100"},
                      DoubleCase{2.5e-300, "2.5e-300"}));

TEST(ValueConversion, ByteSetToTextEndsAtTheFirstZeroByte) {
  // Bytes after the first zero are dropped, and bytes above 0x7F pass through unchanged, so
  // multi-byte GBK text survives.
  EXPECT_EQ(value_to_text(ByteSet{'a', 'b', 0, 'c', 'd'}), "ab");
  EXPECT_EQ(value_to_text(ByteSet{'a', 0xD6, 0xD0}), "a\xD6\xD0");
  // A leading zero byte gives empty text, the same as an empty set.
  EXPECT_EQ(value_to_text(ByteSet{0, 'a'}), "");
  EXPECT_EQ(value_to_text(ByteSet{}), "");
}

TEST(ValueConversion, TextToTextCopies) {
  EXPECT_EQ(value_to_text(std::string_view("abc")), "abc");
  EXPECT_EQ(value_to_text(GbkText("x")), "x");
  // A null C string gives empty text instead of failing.
  EXPECT_EQ(value_to_text(static_cast<const char*>(nullptr)), "");
}

struct IntCase {
  std::string text;
  std::int32_t expected;
};

TEST(ValueConversion, ValueToIntReadsTheLeadingNumber) {
  // The cases fix where reading stops. Leading ASCII or full-width spaces are skipped, and one
  // sign is allowed only directly before the digits. ASCII and full-width digits are read until
  // any other character, and values past int32 clamp to the nearer bound.
  const IntCase cases[] = {
      {gbk("　８０８０"), 8080},
      {"80abc", 80},
      {"", 0},
      {"abc", 0},
      {"  -12", -12},
      {"+7", 7},
      {"\t\r\n 42 9", 42},
      {gbk("－３"), -3},
      {gbk("＋５"), 5},
      {gbk("８０８０端口"), 8080},
      {"- 5", 0},
      {"--5", 0},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"99999999999999999999", std::numeric_limits<std::int32_t>::max()},
      {"-99999999999999999999", std::numeric_limits<std::int32_t>::min()},
      // only the listed forms narrow: ０ behind another character's first byte does not
      {"\xB0\xA3\xB0"
       "1",
       0},
  };
  // test::hex prints the input byte by byte on failure, since GBK text may not show readably.
  for (const auto& c : cases) EXPECT_EQ(value_to_int(c.text), c.expected) << test::hex(c.text);
}

TEST(ValueConversion, HexTextIsUnsignedUpperCase) {
  EXPECT_EQ(int_to_hex_text(255), "FF");
  EXPECT_EQ(int_to_hex_text(10), "A");
  EXPECT_EQ(int_to_hex_text(0), "0");
  // Negative values print as their 32-bit two's-complement pattern, with no sign and no zero
  // padding.
  EXPECT_EQ(int_to_hex_text(-1), "FFFFFFFF");
  EXPECT_EQ(int_to_hex_text(std::numeric_limits<std::int32_t>::min()), "80000000");
}

TEST(ValueConversion, BitwiseOrJoinsAllArguments) {
  EXPECT_EQ(int_bitwise_or(1, 2), 3);
  EXPECT_EQ(int_bitwise_or(1, 2, 4, 8), 15);
  // -2 is all ones but the lowest bit, and OR with 1 fills that bit to give -1; the zero argument
  // adds nothing.
  EXPECT_EQ(int_bitwise_or(-2, 1, 0), -1);
}

TEST(ValueConversion, TruncatesTowardZero) {
  EXPECT_EQ(float_to_int_truncate(2.9), 2);
  EXPECT_EQ(float_to_int_truncate(-2.9), -2);
  // The result is 64-bit, so 1e10 comes back whole although it exceeds int32.
  EXPECT_EQ(float_to_int_truncate(1e10), 10000000000);
  // NaN gives 0, and the next two cases show values beyond int64 saturating to its bounds, where a
  // plain cast would be undefined.
  EXPECT_EQ(float_to_int_truncate(std::nan("")), 0);
  EXPECT_EQ(float_to_int_truncate(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(float_to_int_truncate(-1e300), std::numeric_limits<std::int64_t>::min());
}

}  // namespace
}  // namespace lilan
