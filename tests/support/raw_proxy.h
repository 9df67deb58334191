// An HTTP proxy on 127.0.0.1 that records each request as it arrives (its request line in
// absolute form) and forwards it to the origin, which must be on 127.0.0.1 too.
#pragma once

#include <string>
#include <vector>

#include "support/raw_server.h"

namespace lilan::test {

class RawProxy {
 public:
  RawProxy();

  int port() const { return server_.port(); }
  // "127.0.0.1:<port>", the form a proxy setting takes.
  std::string address() const;
  std::vector<RawRequest> requests() const { return server_.requests(); }

 private:
  RawServer server_;
};

}  // namespace lilan::test
