// The audio tests' private sound server (see sound/pulse_server.h).
#pragma once

#include "sound/pulse_server.h"

namespace lilan::test {

using tools::PulseServer;

}  // namespace lilan::test
