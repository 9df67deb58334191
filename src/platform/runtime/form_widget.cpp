/*
 * Paints the window background as a vertical gradient and hands activation and closing to the
 * runtime's callbacks. The close is accepted before the callback runs, and on_close is moved into
 * a local so the callback outlives the member while it unloads the window.
 */
#include "platform/runtime/form_widget.h"

#include <QCloseEvent>
#include <QLinearGradient>
#include <QPainter>

#include "platform/runtime/skin_look.h"

namespace lilan::platform {

FormWidget::FormWidget() { setFont(skin::control_font()); }

bool FormWidget::event(QEvent* event) {
  // Every activation reaches on_activate; the callback itself decides whether this one counts as
  // the first.
  if (event->type() == QEvent::WindowActivate && on_activate) on_activate();
  return QWidget::event(event);
}

void FormWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, skin::kWindowTop);
  gradient.setColorAt(1, skin::kWindowBottom);
  painter.fillRect(rect(), gradient);
}

void FormWidget::closeEvent(QCloseEvent* event) {
  event->accept();
  // The callback unloads the window, which schedules this widget's deletion.
  if (auto closing = std::move(on_close)) closing();
}

}  // namespace lilan::platform
