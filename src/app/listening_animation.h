// The picture the listening indicator shows: an animated GIF89a of 126 x 128 pixels.
#pragma once

#include "platform/types.h"

namespace lilan {

extern const ByteSet LISTENING_ANIMATION;

}  // namespace lilan
