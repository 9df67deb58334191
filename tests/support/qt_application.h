// The one Qt application of a test executable. Tests run on the offscreen platform unless
// the environment names another (the Xvfb tests name xcb), so no test needs a display.
#pragma once

#include <QApplication>

namespace lilan::test {

// Creates the application on first use and keeps it until the executable ends.
QApplication& qt_application();

}  // namespace lilan::test
