/*
 * Provides the font and the rounded-panel fill that every skinned control draws with.
 */
#include "platform/runtime/skin_look.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

namespace lilan::platform::skin {

QFont control_font(int point_size) {
  // Looked up once, on the first call; a font installed after that is not seen.
  static const bool has_cjk_font =
      QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei"));
  // Without that font, the application's default font at the same size.
  QFont font = has_cjk_font ? QFont(QStringLiteral("WenQuanYi Micro Hei")) : QFont();
  font.setPointSize(point_size);
  return font;
}

void fill_rounded(QPainter& painter, const QRectF& rect, const QColor& colour, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  painter.fillPath(path, colour);
}

}  // namespace lilan::platform::skin
