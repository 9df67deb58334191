// The one look every skinned control shares: colours, the font and rounded panels.
#pragma once

#include <QColor>
#include <QFont>

class QPainter;
class QRectF;

namespace lilan::platform::skin {

inline const QColor kWindowTop{233, 242, 252};
inline const QColor kWindowBottom{204, 223, 245};
inline const QColor kCaptionStrip{52, 110, 180};
inline const QColor kCaptionButtonHover{82, 140, 210};
inline const QColor kCloseHover{214, 64, 64};
inline const QColor kButtonFace{58, 126, 206};
inline const QColor kButtonHover{80, 148, 226};
inline const QColor kButtonDown{36, 96, 168};
inline const QColor kButtonText{255, 255, 255};
inline const QColor kLabelText{30, 52, 84};
inline const QColor kEditFace{255, 255, 255};
inline const QColor kEditBorder{150, 180, 215};
inline const QColor kDisabledFace{170, 180, 192};

// The CJK font the program ships with, at the controls' size, when it is installed.
QFont control_font(int point_size = 10);

void fill_rounded(QPainter& painter, const QRectF& rect, const QColor& colour, qreal radius);

}  // namespace lilan::platform::skin
