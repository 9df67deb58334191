// The program's own start, reporting the moment its window is shown: prints the wall clock in
// nanoseconds once the window is exposed, then closes it so the program ends as usual.
// bench/window_bench.sh compares that moment with the moment it started the process.
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>

#include "app/settings_file.h"
#include "app/startup.h"
#include "app/window_ids.h"
#include "platform/exit_routines.h"
#include "platform/runtime/form_widgets.h"

namespace {

void report_when_shown() {
  QWidget* window = lilan::platform::window_widget(lilan::WINDOW_MAIN);
  if (!window || !window->windowHandle() || !window->windowHandle()->isExposed()) {
    QTimer::singleShot(0, report_when_shown);
    return;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::printf("%lld\n", static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
  std::fflush(stdout);
  window->close();
}

}  // namespace

int main() {
  lilan::load_settings_file();
  // Runs as soon as the message loop starts, that is right after the window was shown.
  QTimer::singleShot(0, report_when_shown);
  lilan::program_start();
  lilan::platform::exit_program_normally();
}
