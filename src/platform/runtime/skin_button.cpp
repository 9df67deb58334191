/*
 * Draws a rounded button whose face colour follows its enabled, pressed and hover states, and
 * reports each left press to its handler with the pointer position and key state. A release here
 * only resets the pressed look; the release event itself is raised by the window's watcher.
 */
#include "platform/runtime/skin_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/runtime/skin_look.h"

namespace lilan::platform {

// Each coordinate is cut to 16 bits, x in the low half and y in the high half. For example, (3, 2)
// gives 0x00020003, and x = -1 becomes 0xFFFF.
std::int32_t pack_pointer_position(QPoint position) {
  const auto x = static_cast<std::uint32_t>(static_cast<std::uint16_t>(position.x()));
  const auto y = static_cast<std::uint32_t>(static_cast<std::uint16_t>(position.y()));
  return static_cast<std::int32_t>(x | (y << 16));
}

// Left, right, shift, control and middle give bits 1, 2, 4, 8 and 16; for example, left with shift
// gives 5.
std::int32_t mouse_key_state(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  std::int32_t state = 0;
  if (buttons & Qt::LeftButton) state |= 0x01;
  if (buttons & Qt::RightButton) state |= 0x02;
  if (modifiers & Qt::ShiftModifier) state |= 0x04;
  if (modifiers & Qt::ControlModifier) state |= 0x08;
  if (buttons & Qt::MiddleButton) state |= 0x10;
  return state;
}

SkinButton::SkinButton(QWidget* parent, PressHandler on_press)
    : QWidget(parent), on_press_(std::move(on_press)) {
  setFont(skin::control_font(11));
  setAttribute(Qt::WA_Hover);
}

void SkinButton::set_caption(const QString& caption) {
  caption_ = caption;
  update();
}

void SkinButton::release_look() {
  if (!down_) return;
  down_ = false;
  update();
}

void SkinButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Disabled outranks pressed, and pressed outranks hover.
  const QColor face = !isEnabled() ? skin::kDisabledFace
                      : down_      ? skin::kButtonDown
                      : hover_     ? skin::kButtonHover
                                   : skin::kButtonFace;
  skin::fill_rounded(painter, QRectF(rect()).adjusted(1, 1, -1, -1), face, 8);
  painter.setPen(skin::kButtonText);
  painter.drawText(rect(), Qt::AlignCenter, caption_);
}

void SkinButton::mousePressEvent(QMouseEvent* event) {
  // Any other button is ignored entirely and gets no pressed look.
  if (event->button() != Qt::LeftButton) return;
  down_ = true;
  update();
  // down_ is set before the handler runs, so the pressed look is already requested while the
  // handler works.
  if (on_press_) {
    on_press_(pack_pointer_position(event->position().toPoint()),
              mouse_key_state(event->buttons(), event->modifiers()));
  }
}

void SkinButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) release_look();
}

void SkinButton::enterEvent(QEnterEvent*) {
  hover_ = true;
  update();
}

void SkinButton::leaveEvent(QEvent*) {
  hover_ = false;
  update();
}

}  // namespace lilan::platform
