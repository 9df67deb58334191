// The program's main window loaded as start-up loads it (with the tray icon its created
// event needs), and unloaded again at the end of the test.
#pragma once

class QWindow;

namespace lilan::test {

class LoadedMainWindow {
 public:
  LoadedMainWindow();
  ~LoadedMainWindow();
  LoadedMainWindow(const LoadedMainWindow&) = delete;
  LoadedMainWindow& operator=(const LoadedMainWindow&) = delete;

  // Whether it was shown; a test asserts on it before it drives the window.
  bool exposed() const { return exposed_; }
  QWindow* window() const;

 private:
  bool exposed_ = false;
};

}  // namespace lilan::test
