// Trusts the loopback server's test CA for the life of one test; the platform configuration,
// this setting and any other the test changes, is put back when it ends.
#pragma once

#include "support/loopback_server.h"
#include "support/platform_config_guard.h"

namespace lilan::test {

class TrustTestCa : public PlatformConfigGuard {
 public:
  TrustTestCa() { config().tls_ca_file = LoopbackServer::certificate_file().string(); }
};

}  // namespace lilan::test
