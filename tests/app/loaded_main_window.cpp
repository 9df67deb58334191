/*
 * Loads the program's real main window through start-up's load_main_window and waits until Qt
 * shows it, keeping the result for exposed(). The destructor clears any observer a test installed,
 * then unloads the window. window() gives the QWindow that QTest input functions need.
 */
#include "loaded_main_window.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

#include "app/startup.h"
#include "app/window_ids.h"
#include "platform/events.h"
#include "platform/runtime/form_widgets.h"
#include "support/qt_application.h"

namespace lilan::test {

LoadedMainWindow::LoadedMainWindow() {
  qt_application();
  load_main_window();
  exposed_ = QTest::qWaitForWindowExposed(platform::window_widget(WINDOW_MAIN));
}

LoadedMainWindow::~LoadedMainWindow() {
  platform::set_process_events_observer({});
  unload_main_window();
}

QWindow* LoadedMainWindow::window() const {
  QWidget* widget = platform::window_widget(WINDOW_MAIN);
  // Null once the main window's widget is gone, for example after it has been unloaded.
  return widget ? widget->windowHandle() : nullptr;
}

}  // namespace lilan::test
