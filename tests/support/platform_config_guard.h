// Restores the platform configuration when a test ends, on every path out of it (an early
// ASSERT included), so one test's settings never leak into the next.
#pragma once

#include "platform/config.h"

namespace lilan::test {

class PlatformConfigGuard {
 public:
  PlatformConfigGuard() : saved_(platform::platform_config()) {}
  ~PlatformConfigGuard() { platform::platform_config() = saved_; }
  PlatformConfigGuard(const PlatformConfigGuard&) = delete;
  PlatformConfigGuard& operator=(const PlatformConfigGuard&) = delete;

  platform::PlatformConfig& config() { return platform::platform_config(); }

 private:
  platform::PlatformConfig saved_;
};

}  // namespace lilan::test
