// Whether the main window was closed while a handler let events run (a token request, the
// typing): from then on the handler touches no control, sends no request and writes no file.
#pragma once

#include "app/window_ids.h"
#include "platform/runtime/controls.h"

namespace lilan {

class MainWindowWatch {
 public:
  // Code running without the window (never loaded) is never stopped.
  MainWindowWatch() : was_open_(platform::window_handle(WINDOW_MAIN) != 0) {}

  bool window_closed() const { return was_open_ && platform::window_handle(WINDOW_MAIN) == 0; }

 private:
  bool was_open_;
};

}  // namespace lilan
