/*
 * Tests the byte set helpers: length, concatenation, comparison, clamped cutting, turning text and
 * integers into bytes, reading bytes back as text, and copying from memory. Zero bytes count as
 * ordinary bytes everywhere except when the bytes are read back as text.
 */
#include "text/byte_set_ops.h"

#include <gtest/gtest.h>

#include <array>

namespace lilan {
namespace {

// Five bytes that serve as the source for the comparison and cutting cases.
const ByteSet kAbcde{'a', 'b', 'c', 'd', 'e'};

TEST(ByteSetOps, LengthAndConcat) {
  EXPECT_EQ(bytes_length({}), 0);
  EXPECT_EQ(bytes_length(ByteSet{0, 0, 0}), 3);
  // Embedded zero bytes are kept, and an empty part adds nothing.
  EXPECT_EQ(bytes_concat(ByteSet{'a', 0}, ByteSet{}, ByteSet{'b'}), (ByteSet{'a', 0, 'b'}));
  EXPECT_EQ(bytes_concat(ByteSet{'a'}, ByteSet{'b'}), (ByteSet{'a', 'b'}));
  EXPECT_TRUE(bytes_concat(ByteSet{}, ByteSet{}, ByteSet{}).empty());
}

TEST(ByteSetOps, CompareIsZeroOnlyForEqualBytes) {
  EXPECT_EQ(bytes_compare({}, {}), 0);
  EXPECT_EQ(bytes_compare(kAbcde, kAbcde), 0);
  EXPECT_NE(bytes_compare(kAbcde, {}), 0);
  // An empty set and a single zero byte differ, so the length counts in the comparison, not just
  // the content.
  EXPECT_NE(bytes_compare({}, ByteSet{0}), 0);
  EXPECT_NE(bytes_compare(ByteSet{'a', 0}, ByteSet{'a', 1}), 0);
}

struct CutCase {
  const char* name;
  ByteSet result;
  ByteSet expected;
};

// Positions are 1-based: bytes_mid(kAbcde, 2, 3) starts at the second byte and gives b c d. A
// position below 1 acts as 1, so -7 still starts at a. A count past the end is cut to what is
// left: from position 4 only d and e remain.
TEST(ByteSetOps, CuttingClamps) {
  const CutCase cases[] = {
      {"left 2", bytes_left(kAbcde, 2), {'a', 'b'}},
      {"left 0", bytes_left(kAbcde, 0), {}},
      {"left negative", bytes_left(kAbcde, -1), {}},
      {"left beyond", bytes_left(kAbcde, 99), kAbcde},
      {"mid inside", bytes_mid(kAbcde, 2, 3), {'b', 'c', 'd'}},
      {"mid position 0", bytes_mid(kAbcde, 0, 2), {'a', 'b'}},
      {"mid position negative", bytes_mid(kAbcde, -7, 1), {'a'}},
      {"mid n beyond", bytes_mid(kAbcde, 4, 100), {'d', 'e'}},
      {"mid just past the end", bytes_mid(kAbcde, 6, 3), {}},
      {"mid far past the end", bytes_mid(kAbcde, 600, 3), {}},
      {"mid n negative", bytes_mid(kAbcde, 2, -3), {}},
      {"mid of empty", bytes_mid({}, 1, 3), {}},
      {"zero bytes 3", zero_bytes(3), {0, 0, 0}},
      {"zero bytes 0", zero_bytes(0), {}},
      {"zero bytes negative", zero_bytes(-1), {}},
  };
  // Each failure carries the case's name, since all cases share this one check.
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST(ByteSetOps, ValueToBytes) {
  EXPECT_EQ(value_to_bytes("ab"), (ByteSet{'a', 'b'}));
  EXPECT_EQ(value_to_bytes(std::string_view("\xD6\xD0")), (ByteSet{0xD6, 0xD0}));
  EXPECT_TRUE(value_to_bytes("").empty());
  EXPECT_TRUE(value_to_bytes(static_cast<const char*>(nullptr)).empty());
  // An integer becomes its four bytes, lowest first: 505 is 0x1F9, which gives F9 01 00 00.
  EXPECT_EQ(value_to_bytes(505), (ByteSet{0xF9, 0x01, 0x00, 0x00}));
  EXPECT_EQ(value_to_bytes(504), (ByteSet{0xF8, 0x01, 0x00, 0x00}));
  // -1 gives four FF bytes, its two's-complement form.
  EXPECT_EQ(value_to_bytes(-1), (ByteSet{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(value_to_bytes(0), (ByteSet{0, 0, 0, 0}));
}

TEST(ByteSetOps, ReadValueAsTextEndsAtTheFirstZeroByte) {
  EXPECT_EQ(bytes_read_value(ByteSet{'a', 'b', 0, 'c'}), "ab");
  // Giving the text kind explicitly gives the same result.
  EXPECT_EQ(bytes_read_value(ByteSet{'a', 'b'}, BYTES_KIND_TEXT), "ab");
  EXPECT_EQ(bytes_read_value({}), "");
  EXPECT_EQ(bytes_read_value(ByteSet{0}), "");
}

TEST(ByteSetOps, FromMemoryCopies) {
  const std::array<std::uint8_t, 4> memory{1, 0, 2, 3};
  EXPECT_EQ(bytes_from_memory(memory.data(), 3), (ByteSet{1, 0, 2}));
  EXPECT_TRUE(bytes_from_memory(memory.data(), 0).empty());
  // A size of zero or less, or a null pointer, gives an empty set.
  EXPECT_TRUE(bytes_from_memory(memory.data(), -1).empty());
  EXPECT_TRUE(bytes_from_memory(nullptr, 4).empty());
}

}  // namespace
}  // namespace lilan
