// The runtime's random numbers: the C library's rand generator, never seeded by the program, so
// every run draws the same numbers.
#pragma once

#include <cstdint>

namespace lilan::platform {

// A number from min to max, both included: min + |r| % (max - min + 1), r the generator's next
// value (0 to 32767).
std::int32_t random_int(std::int32_t min, std::int32_t max);

// Restarts the generator from this state (1 is where a run starts); tests use it to replay a
// run's numbers.
void random_seed(std::uint32_t state);

}  // namespace lilan::platform
