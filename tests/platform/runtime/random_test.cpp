/*
 * Checks random_int in four ways. A seed fixes the sequence, and the draws follow the C library
 * generator. The range includes both ends, and a range whose high end is below its low end returns
 * the low end.
 */
#include "platform/runtime/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace lilan::platform {
namespace {

TEST(RandomInt, ARunDrawsTheSameReplyNumbersEveryTime) {
  random_seed(1);
  // Seed 1 must give these reply numbers on every run.
  EXPECT_EQ(random_int(1000, 2000), 1041);
  EXPECT_EQ(random_int(1000, 2000), 1449);
  EXPECT_EQ(random_int(1000, 2000), 1328);
}

// The generator's own first values from state 1, read through a range as wide as its output.
TEST(RandomInt, FollowsTheCLibraryGenerator) {
  random_seed(1);
  std::vector<std::int32_t> drawn;
  for (int i = 0; i < 5; ++i) drawn.push_back(random_int(0, 32767));
  EXPECT_EQ(drawn, (std::vector<std::int32_t>{41, 18467, 6334, 26500, 19169}));
}

TEST(RandomInt, StaysInsideItsRangeBothEndsIncluded) {
  random_seed(7);
  bool saw_min = false, saw_max = false;
  // With 2000 draws over seven values, missing either end is vanishingly unlikely.
  for (int i = 0; i < 2000; ++i) {
    const std::int32_t n = random_int(-3, 3);
    ASSERT_GE(n, -3);
    ASSERT_LE(n, 3);
    saw_min |= n == -3;
    saw_max |= n == 3;
  }
  EXPECT_TRUE(saw_min);
  EXPECT_TRUE(saw_max);
}

TEST(RandomInt, AnEmptyRangeGivesItsLowEndWithoutDividingByZero) {
  random_seed(1);
  EXPECT_EQ(random_int(5, 4), 5);
}

}  // namespace
}  // namespace lilan::platform
