#include "loaded_main_window.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

#include "app/window_description.h"
#include "app/window_ids.h"
#include "platform/runtime/events.h"
#include "platform/runtime/form_runtime.h"
#include "platform/runtime/form_widgets.h"
#include "support/qt_application.h"
#include "tray/global_tray_icon.h"

namespace lilan::test {

LoadedMainWindow::LoadedMainWindow() {
  qt_application();
  platform::runtime_initialise({&WINDOW_DESCRIPTION, 1});
  construct_global_tray_icon();
  platform::load_start_window(WINDOW_MAIN);
  exposed_ = QTest::qWaitForWindowExposed(platform::window_widget(WINDOW_MAIN));
}

LoadedMainWindow::~LoadedMainWindow() {
  platform::set_process_events_observer({});
  platform::unload_window(WINDOW_MAIN);
  destroy_global_tray_icon();
}

QWindow* LoadedMainWindow::window() const {
  QWidget* widget = platform::window_widget(WINDOW_MAIN);
  return widget ? widget->windowHandle() : nullptr;
}

}  // namespace lilan::test
