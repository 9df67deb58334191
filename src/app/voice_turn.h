// The press-and-hold voice turn: the talk button's press and release handlers.
#pragma once

#include <cstdint>

namespace lilan {

void handle_talk_button_press(std::int32_t position, std::int32_t key_state);
void handle_talk_button_release(std::int32_t position, std::int32_t pressed_element);

}  // namespace lilan
