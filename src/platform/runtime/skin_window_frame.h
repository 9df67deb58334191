// SkinWindowFrame: turns its window into a frameless one with a drawn caption strip along its
// top, holding minimise, maximise and close; dragging the strip moves the window.
#pragma once

#include <QWidget>
#include <array>

namespace lilan::platform {

class SkinWindowFrame : public QWidget {
 public:
  static constexpr int kStripHeight = 28;

  explicit SkinWindowFrame(QWidget* window);

  enum class Part { Strip, Minimise, Maximise, Close };
  // Where each caption button sits in the strip, for drawing and for hit tests.
  QRect part_rect(Part part) const;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  Part part_at(QPoint position) const;
  void follow_window_width();

  Part hover_ = Part::Strip;
  Part pressed_ = Part::Strip;
  bool dragging_ = false;
  QPoint drag_offset_;
};

}  // namespace lilan::platform
