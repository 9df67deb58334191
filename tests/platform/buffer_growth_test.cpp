#include "platform/buffer_growth.h"

#include <gtest/gtest.h>

namespace lilan::platform {
namespace {

TEST(ReserveForAppend, GrowsFourfoldFromAFirstBlockAndKeepsTheBytes) {
  ByteSet bytes = {1, 2, 3};
  bytes.shrink_to_fit();
  reserve_for_append(bytes, 10);
  EXPECT_EQ(bytes.capacity(), 64u * 1024);
  EXPECT_EQ(bytes, (ByteSet{1, 2, 3}));

  const auto* before = bytes.data();
  reserve_for_append(bytes, 64 * 1024 - 3);  // fits: nothing moves
  EXPECT_EQ(bytes.data(), before);

  bytes.resize(64 * 1024);
  reserve_for_append(bytes, 1);
  EXPECT_EQ(bytes.capacity(), 4u * 64 * 1024);
  // More than fourfold: what is asked, rounded up so that the block with the allocator's
  // header fills whole 2 MiB pages.
  const std::size_t asked = 64u * 1024 + 10u * 1024 * 1024;
  reserve_for_append(bytes, 10u * 1024 * 1024);
  EXPECT_GE(bytes.capacity(), asked);
  EXPECT_LT(bytes.capacity(), asked + 2u * 1024 * 1024);
  EXPECT_EQ((bytes.capacity() + 64) % (2u * 1024 * 1024), 0u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes.size(), 64u * 1024);
}

// The rounding to huge pages is not multiplied into the next step: each step stays fourfold.
TEST(ReserveForAppend, RoundingToHugePagesDoesNotCompound) {
  constexpr std::size_t kMiB = 1024 * 1024;
  ByteSet bytes;
  bytes.reserve(kMiB);
  bytes.resize(kMiB);
  reserve_for_append(bytes, 1);
  const std::size_t first = bytes.capacity();
  EXPECT_GE(first, 4 * kMiB);
  bytes.resize(first);
  reserve_for_append(bytes, 1);
  EXPECT_GE(bytes.capacity(), 16 * kMiB);
  EXPECT_LT(bytes.capacity(), 16 * kMiB + 2 * kMiB);
}

// An announced size is taken at the first growth, so the body is never copied to a larger
// buffer; a claim from outside only reserves up to 256 MiB, and one too small does no harm.
TEST(ReserveForAppend, AnAnnouncedTotalIsReservedAtOnceWithinALimit) {
  constexpr std::size_t kMiB = 1024 * 1024;
  struct Case {
    std::uint64_t announced;
    std::size_t at_least;
    std::size_t below;
  };
  for (const Case& c :
       {Case{10 * kMiB, 10 * kMiB, 12 * kMiB}, Case{std::uint64_t{1} << 40, 256 * kMiB, 258 * kMiB},
        Case{100, 64 * 1024, 64 * 1024 + 1}}) {
    ByteSet bytes;
    reserve_for_append(bytes, 1024, c.announced);
    EXPECT_GE(bytes.capacity(), c.at_least) << c.announced;
    EXPECT_LT(bytes.capacity(), c.below) << c.announced;
  }
  ByteSet bytes;
  reserve_for_append(bytes, 1024, 10 * kMiB);
  const auto* first = bytes.data();
  for (std::size_t i = 0; i < 10 * 1024; ++i) {
    reserve_for_append(bytes, 1024, 10 * kMiB);
    bytes.resize(bytes.size() + 1024, 0x5a);
  }
  EXPECT_EQ(bytes.data(), first);
  EXPECT_EQ(bytes.size(), 10 * kMiB);
}

}  // namespace
}  // namespace lilan::platform
