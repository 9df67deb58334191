/*
 * Draws a caption strip across the top of a frameless window and turns clicks on it into window
 * actions. The constructor removes the window's frame and watches the window's resizes so the
 * strip keeps its width, and mouse tracking lets hover update without a button held. part_rect
 * places the three buttons against the right edge, and part_at hit-tests them, falling back to
 * Strip. A press records its part, and the action runs only when the release lands on that same
 * part. A press on the bare strip starts a system move, or else a drag that follows the pointer.
 */
#include "platform/runtime/skin_window_frame.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "platform/runtime/skin_look.h"

namespace lilan::platform {
namespace {

// The three buttons fill the strip's rightmost 90 pixels; in a window 400 wide, Close spans x 370
// to 399, Maximise 340 to 369 and Minimise 310 to 339.
constexpr int kButtonWidth = 30;

}  // namespace

SkinWindowFrame::SkinWindowFrame(QWidget* window) : QWidget(window) {
  window->setWindowFlag(Qt::FramelessWindowHint, true);
  setMouseTracking(true);
  window->installEventFilter(this);
  follow_window_width();
}

QRect SkinWindowFrame::part_rect(Part part) const {
  const int right = width();
  switch (part) {
    case Part::Close:
      return QRect(right - kButtonWidth, 0, kButtonWidth, kStripHeight);
    case Part::Maximise:
      return QRect(right - 2 * kButtonWidth, 0, kButtonWidth, kStripHeight);
    case Part::Minimise:
      return QRect(right - 3 * kButtonWidth, 0, kButtonWidth, kStripHeight);
    case Part::Strip:
      break;
  }
  // Strip is the whole widget, buttons included, so part_at must test the buttons before falling
  // back to it.
  return rect();
}

SkinWindowFrame::Part SkinWindowFrame::part_at(QPoint position) const {
  for (Part part : {Part::Close, Part::Maximise, Part::Minimise}) {
    if (part_rect(part).contains(position)) return part;
  }
  return Part::Strip;
}

void SkinWindowFrame::follow_window_width() {
  // Pinned to the top left at the window's width; raise keeps the strip above child widgets
  // created after it.
  setGeometry(0, 0, parentWidget()->width(), kStripHeight);
  raise();
}

bool SkinWindowFrame::event(QEvent* event) {
  // Leaving brings no mouse move, so the hover highlight is cleared here.
  if (event->type() == QEvent::Leave) {
    hover_ = Part::Strip;
    update();
  }
  return QWidget::event(event);
}

bool SkinWindowFrame::eventFilter(QObject* watched, QEvent* event) {
  // Returns false so the window still handles its own events, resizes included.
  if (watched == parentWidget() && event->type() == QEvent::Resize) follow_window_width();
  return false;
}

void SkinWindowFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), skin::kCaptionStrip);
  for (Part part : {Part::Minimise, Part::Maximise, Part::Close}) {
    const QRect box = part_rect(part);
    if (part == hover_) {
      painter.fillRect(box, part == Part::Close ? skin::kCloseHover : skin::kCaptionButtonHover);
    }
    painter.setPen(QPen(skin::kButtonText, 1.5));
    const QPointF c = QRectF(box).center();
    switch (part) {
      case Part::Minimise:
        painter.drawLine(QPointF(c.x() - 5, c.y() + 4), QPointF(c.x() + 5, c.y() + 4));
        break;
      case Part::Maximise:
        painter.drawRect(QRectF(c.x() - 5, c.y() - 5, 10, 10));
        break;
      case Part::Close:
        painter.drawLine(QPointF(c.x() - 5, c.y() - 5), QPointF(c.x() + 5, c.y() + 5));
        painter.drawLine(QPointF(c.x() - 5, c.y() + 5), QPointF(c.x() + 5, c.y() - 5));
        break;
      case Part::Strip:
        break;
    }
  }
}

void SkinWindowFrame::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = part_at(event->position().toPoint());
  // A press on a caption button only records it; the release decides.
  if (pressed_ != Part::Strip) return;
  // A window manager moves the window itself; without one the strip follows the pointer.
  QWindow* handle = window()->windowHandle();
  if (handle && handle->startSystemMove()) return;
  dragging_ = true;
  // The pointer's offset from the frame's corner, so mouseMoveEvent keeps that corner the same
  // distance behind the pointer.
  drag_offset_ = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void SkinWindowFrame::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) {
    window()->move(event->globalPosition().toPoint() - drag_offset_);
    return;
  }
  const Part part = part_at(event->position().toPoint());
  if (part != hover_) {
    hover_ = part;
    update();
  }
}

void SkinWindowFrame::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  const Part released = part_at(event->position().toPoint());
  const Part pressed = pressed_;
  pressed_ = Part::Strip;
  // A press released over a different part does nothing, so moving off a button cancels it.
  if (released != pressed) return;
  QWidget* top = window();
  switch (released) {
    case Part::Minimise:
      top->showMinimized();
      break;
    case Part::Maximise:
      top->isMaximized() ? top->showNormal() : top->showMaximized();
      break;
    case Part::Close:
      top->close();
      break;
    case Part::Strip:
      break;
  }
}

// A double click is handled as a second press, so its release still acts on the button; on the
// strip it starts a move rather than maximising.
void SkinWindowFrame::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

}  // namespace lilan::platform
