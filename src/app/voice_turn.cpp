// TEMPORARY: empty handlers so the window can bind the talk button until the voice turn
// lands and replaces this file.
#include "app/voice_turn.h"

namespace lilan {

void handle_talk_button_press(std::int32_t, std::int32_t) {}
void handle_talk_button_release(std::int32_t, std::int32_t) {}

}  // namespace lilan
