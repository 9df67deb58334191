/*
 * Sets up a label as wrapped, centred text in the skin's label font and colour.
 */
#include "platform/runtime/skin_label.h"

#include "platform/runtime/skin_look.h"

namespace lilan::platform {

SkinLabel::SkinLabel(QWidget* parent) : QLabel(parent) {
  // Plain text, so a caption holding markup is shown as written.
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setAlignment(Qt::AlignCenter);
  setFont(skin::control_font(11));
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, skin::kLabelText);
  setPalette(colours);
}

}  // namespace lilan::platform
