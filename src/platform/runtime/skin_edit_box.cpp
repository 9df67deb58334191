/*
 * Builds the read-only framed text box: the constructor takes the shared skin font and colours
 * into a style sheet, and show_text replaces the whole text at once.
 */
#include "platform/runtime/skin_edit_box.h"

#include <QScrollBar>

#include "platform/runtime/skin_look.h"

namespace lilan::platform {

SkinEditBox::SkinEditBox(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setFont(skin::control_font(10));
  setFrameShape(QFrame::NoFrame);
  setStyleSheet(
      QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                     " border-radius: 6px; padding: 2px; }")
          .arg(skin::kEditFace.name(), skin::kLabelText.name(), skin::kEditBorder.name()));
}

void SkinEditBox::show_text(const QString& text) {
  setPlainText(text);
  // Set after the new text is in, so the maximum matches its length and the last line shows.
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

}  // namespace lilan::platform
