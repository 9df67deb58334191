#include "support/qt_application.h"

#include <cstdlib>

namespace lilan::test {

QApplication& qt_application() {
  static QApplication* application = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication keeps references to these for its whole life.
    static int argc = 1;
    static char name[] = "lilan-voice-tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *application;
}

}  // namespace lilan::test
