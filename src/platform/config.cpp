/*
 * A function-local static gives the single PlatformConfig, built on first call.
 */
#include "platform/config.h"

namespace lilan::platform {

PlatformConfig& platform_config() {
  static PlatformConfig config;
  return config;
}

}  // namespace lilan::platform
