// SkinEditBox: a framed multi-line text box. The program writes it and reads back exactly the
// bytes it wrote, so the user only reads and scrolls it.
#pragma once

#include <QPlainTextEdit>

namespace lilan::platform {

class SkinEditBox : public QPlainTextEdit {
 public:
  explicit SkinEditBox(QWidget* parent);
  // Shows the text and keeps its newest line in view.
  void show_text(const QString& text);
};

}  // namespace lilan::platform
