// SkinLabel: text drawn on the window's own background, wrapped and centred.
#pragma once

#include <QLabel>

namespace lilan::platform {

class SkinLabel : public QLabel {
 public:
  explicit SkinLabel(QWidget* parent);
};

}  // namespace lilan::platform
