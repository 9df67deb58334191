// Waits for something another thread or process does (see loopback/wait_until.h), and for a
// recording to grow.
#pragma once

#include <chrono>
#include <cstdint>

#include "loopback/wait_until.h"

namespace lilan::test {

using tools::wait_until;

// Waits until the count has grown by `growth` from what it is now. A recording that runs on
// hands its sound over some time late; once it has grown by more than that delay, it holds
// everything that was sounding now.
template <typename Count>
bool wait_until_grown(Count count, std::uint64_t growth,
                      std::chrono::steady_clock::duration limit) {
  const std::uint64_t from = count();
  return wait_until([&] { return count() >= from + growth; }, limit);
}

}  // namespace lilan::test
