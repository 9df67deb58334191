/*
 * Decodes the bytes once through QImageReader to check them and to tell a still picture from an
 * animation. A still is kept as a QImage; an animation is handed to a QMovie that reads from a
 * buffer this widget owns and asks for a repaint on each frame change. Painting centres whichever
 * frame is current.
 */
#include "platform/runtime/picture_box.h"

#include <QImageReader>
#include <QMovie>
#include <QPainter>

namespace lilan::platform {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

PictureBox::~PictureBox() = default;

bool PictureBox::set_picture(const ByteSet& bytes) {
  if (bytes.empty()) {
    drop_picture();
    update();
    return true;
  }
  QByteArray data(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<qsizetype>(bytes.size()));
  QBuffer probe(&data);
  QImageReader reader(&probe);
  // An image counts as animated when its format supports animation and its frame count is anything
  // other than exactly 1, which includes a count of 0.
  const bool animated = reader.supportsAnimation() && reader.imageCount() != 1;
  QImage first = reader.read();
  // A failed read returns before drop_picture, so the old picture stays on show.
  if (first.isNull()) return false;

  drop_picture();
  if (!animated) {
    still_ = std::move(first);
    update();
    return true;
  }
  // QMovie reads from the device as it plays, so the bytes and the buffer live beside it.
  bytes_ = std::move(data);
  // The bytes outlive the buffer and the buffer outlives the movie; drop_picture resets them in
  // the reverse order.
  buffer_ = std::make_unique<QBuffer>(&bytes_);
  buffer_->open(QIODevice::ReadOnly);
  movie_ = std::make_unique<QMovie>(buffer_.get());
  movie_->setCacheMode(QMovie::CacheAll);
  QObject::connect(movie_.get(), &QMovie::frameChanged, this, [this] { update(); });
  movie_->start();
  return true;
}

bool PictureBox::is_animating() const { return movie_ && movie_->state() == QMovie::Running; }

int PictureBox::current_frame() const { return movie_ ? movie_->currentFrameNumber() : 0; }

void PictureBox::drop_picture() {
  if (movie_) movie_->stop();
  movie_.reset();
  buffer_.reset();
  bytes_.clear();
  still_ = QImage();
}

void PictureBox::paintEvent(QPaintEvent*) {
  const QImage frame = movie_ ? movie_->currentImage() : still_;
  if (frame.isNull()) return;
  QPainter painter(this);
  // An image larger than the widget gets a negative corner and is cropped evenly. For example, a
  // 140-wide image in a 100-wide widget starts at x = -20.
  const QPoint corner((width() - frame.width()) / 2, (height() - frame.height()) / 2);
  painter.drawImage(corner, frame);
}

}  // namespace lilan::platform
