/*
 * Checks percent_encode_unreserved on every nonzero byte. Digits, letters and "-", ".", "_" and
 * "~" must stay as they are. Every other byte must become "%" followed by two upper-case hex
 * digits. A token made only of kept characters must come back unchanged, as must the empty string.
 */
#include "app/percent_encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace lilan {
namespace {

TEST(PercentEncodeUnreserved, KeepsOnlyTheUnreservedCharacters) {
  std::string every_byte;
  // Bytes 1 to 255, each once and in ascending order, so the result can be walked in step.
  for (int b = 1; b < 256; ++b) every_byte += static_cast<char>(b);
  const GbkText encoded = percent_encode_unreserved(every_byte);

  // Walk the result back: each byte is either itself (and unreserved) or its escape.
  std::size_t at = 0;
  for (int b = 1; b < 256; ++b) {
    const bool unreserved = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') ||
                            (b >= 'a' && b <= 'z') || b == '-' || b == '.' || b == '_' || b == '~';
    char escape[4];
    // Byte 32 gives "%20" and byte 255 gives "%FF". Four chars hold the three characters and the
    // terminating NUL.
    std::snprintf(escape, sizeof escape, "%%%02X", b);
    const std::string expected = unreserved ? std::string(1, static_cast<char>(b)) : escape;
    // ASSERT stops at the first mismatch, since every later offset would be shifted by it.
    ASSERT_EQ(encoded.substr(at, expected.size()), expected) << "byte " << b;
    at += expected.size();
  }
  // Matching the full length shows nothing extra follows the last escape.
  EXPECT_EQ(at, encoded.size());
}

TEST(PercentEncodeUnreserved, LeavesARealTokenAsItIs) {
  // The token holds only digits, lower-case letters, "." and "-", all of them unreserved.
  EXPECT_EQ(percent_encode_unreserved("24.6c5e1ff107f0e8bcef8c46d3424a0e78.2592000.1485327."
                                      "282335-8574074"),
            "24.6c5e1ff107f0e8bcef8c46d3424a0e78.2592000.1485327.282335-8574074");
  EXPECT_EQ(percent_encode_unreserved(""), "");
}

}  // namespace
}  // namespace lilan
