// SkinButton: a drawn push button that raises its press event when the left button goes down
// over it. Its release event is raised by the window, which sees releases wherever the press
// began (see form_window.cpp).
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

namespace lilan::platform {

// x in the low 16 bits, y in the high 16 bits, relative to the control.
std::int32_t pack_pointer_position(QPoint position);

// The mouse key state of the button's events: left 1, right 2, shift 4, control 8, middle 16.
std::int32_t mouse_key_state(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

class SkinButton : public QWidget {
 public:
  using PressHandler = std::function<void(std::int32_t position, std::int32_t key_state)>;

  SkinButton(QWidget* parent, PressHandler on_press);

  void set_caption(const QString& caption);
  // The window tells the button a left release happened, so it stops drawing itself down.
  void release_look();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  PressHandler on_press_;
  QString caption_;
  bool hover_ = false;
  bool down_ = false;
};

}  // namespace lilan::platform
