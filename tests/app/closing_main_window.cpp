/*
 * Sets up a runtime whose only window is a bare main window and loads it. A process-events
 * observer waits for the first dispatch at which the given condition holds. It then schedules
 * unloading the window on a zero-delay timer, so the close happens from the event loop. The
 * destructor removes the observer before unloading, and closed() reports whether the window is
 * still loaded.
 */
#include "closing_main_window.h"

#include <QTimer>
#include <array>
#include <memory>

#include "app/window_ids.h"
#include "platform/events.h"
#include "platform/runtime/form_runtime.h"
#include "support/qt_application.h"

namespace lilan::test {
namespace {

constexpr std::array kWindows{platform::WindowDescription{
    .id = WINDOW_MAIN, .left = 50, .top = 50, .width = 313, .height = 295}};

}  // namespace

ClosingMainWindow::ClosingMainWindow(std::function<bool()> when) {
  qt_application();
  platform::runtime_initialise(kWindows);
  platform::load_start_window(WINDOW_MAIN);
  // The flag is shared through a pointer because std::function may copy the lambda, and every copy
  // must see the same flag. The flag makes the close fire once even though dispatches continue.
  auto armed = std::make_shared<bool>(true);
  platform::set_process_events_observer([when = std::move(when), armed] {
    if (*armed && when()) {
      *armed = false;
      // A zero-delay timer defers the unload to the next turn of the event loop rather than
      // running it inside the observer call.
      QTimer::singleShot(0, [] { platform::unload_window(WINDOW_MAIN); });
    }
  });
}

ClosingMainWindow::~ClosingMainWindow() {
  // Cleared first so no later dispatch calls when() after the test that supplied it has moved on.
  platform::set_process_events_observer({});
  platform::unload_window(WINDOW_MAIN);
}

bool ClosingMainWindow::closed() const { return !platform::window_is_loaded(WINDOW_MAIN); }

}  // namespace lilan::test
