// The tests' loopback HTTP(S) server and what it records (see loopback/loopback_server.h).
#pragma once

#include "loopback/loopback_server.h"

namespace lilan::test {

using tools::LoopbackServer;
using tools::RecordedRequest;

}  // namespace lilan::test
