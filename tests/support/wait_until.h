// Waits for something another thread or process does, up to a limit, looking every few
// milliseconds; true once it holds.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

namespace lilan::test {

template <typename Predicate>
bool wait_until(Predicate done, std::chrono::steady_clock::duration limit,
                std::chrono::steady_clock::duration interval = std::chrono::milliseconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(interval);
  }
  return true;
}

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
