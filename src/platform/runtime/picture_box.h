// PictureBox: shows a picture given as bytes, centred, and plays an animated GIF by itself.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QWidget>
#include <memory>

#include "platform/types.h"

class QMovie;

namespace lilan::platform {

class PictureBox : public QWidget {
 public:
  explicit PictureBox(QWidget* parent);
  ~PictureBox() override;

  // The empty ByteSet drops the picture. Bytes that hold no picture give false and leave the
  // shown picture as it was. Setting the same animation again starts it from its first frame.
  bool set_picture(const ByteSet& bytes);
  bool is_animating() const;
  // The frame of the animation now showing (0 for a still picture or none).
  int current_frame() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void drop_picture();

  QByteArray bytes_;
  std::unique_ptr<QBuffer> buffer_;
  std::unique_ptr<QMovie> movie_;
  QImage still_;
};

}  // namespace lilan::platform
