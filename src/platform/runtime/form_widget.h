// The top-level widget of a loaded window: draws the window's background and tells the
// runtime when it is closed or activated.
#pragma once

#include <QWidget>
#include <functional>

namespace lilan::platform {

class FormWidget : public QWidget {
 public:
  FormWidget();

  std::function<void()> on_close;
  std::function<void()> on_activate;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace lilan::platform
