#include "platform/runtime/random.h"

#include <cstdlib>

namespace lilan::platform {
namespace {

std::uint32_t& generator_state() {
  static std::uint32_t state = 1;
  return state;
}

// The C library's linear congruential step; unsigned arithmetic wraps modulo 2^32.
std::int32_t next_value() {
  std::uint32_t& state = generator_state();
  state = state * 214013u + 2531011u;
  return static_cast<std::int32_t>((state >> 16) & 0x7FFF);
}

}  // namespace

std::int32_t random_int(std::int32_t min, std::int32_t max) {
  const std::int64_t span = static_cast<std::int64_t>(max) - min + 1;
  const std::int64_t r = std::llabs(next_value());
  // max one below min leaves nothing to divide by; the value still counts as drawn.
  if (span == 0) return min;
  return static_cast<std::int32_t>(min + r % span);
}

void random_seed(std::uint32_t state) { generator_state() = state; }

}  // namespace lilan::platform
