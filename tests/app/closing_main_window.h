// A bare window under the main window's id that is closed from inside an event dispatch, as a
// click on its close button would be, once the given moment has come.
#pragma once

#include <functional>

namespace lilan::test {

class ClosingMainWindow {
 public:
  // Closes the window from the first dispatch at which when() holds.
  explicit ClosingMainWindow(std::function<bool()> when);
  ~ClosingMainWindow();
  ClosingMainWindow(const ClosingMainWindow&) = delete;
  ClosingMainWindow& operator=(const ClosingMainWindow&) = delete;

  bool closed() const;
};

}  // namespace lilan::test
