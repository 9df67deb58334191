// A private X server (Xvfb) for the tests that need a real display, started on a display
// number nobody uses and stopped by its process id.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace lilan::test {

class XvfbDisplay {
 public:
  // Returns once the server accepts clients; throws std::runtime_error when it cannot start.
  XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  // ":<number>", for DISPLAY.
  const std::string& name() const { return name_; }

  // Runs an X client on this display to its end within 10 s and gives its standard output
  // without the last line end; "" when it failed.
  std::string run(const std::vector<std::string>& arguments) const;

 private:
  std::string name_;
  ChildProcess server_;
};

}  // namespace lilan::test
