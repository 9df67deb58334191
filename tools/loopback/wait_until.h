// Waits for something another thread or process does, up to a limit, looking every few
// milliseconds; true once it holds.
#pragma once

#include <chrono>
#include <thread>

namespace lilan::tools {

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

}  // namespace lilan::tools
