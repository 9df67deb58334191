// The recorder, media player and dictation controls of a loaded window, addressed by id.
// Each call reaches the control's component in platform/media; a control that does not exist
// gives false.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace lilan::platform {

bool recorder_set_format(std::int32_t window, std::int32_t control, std::int32_t channels,
                         std::int32_t samples_per_second, std::int32_t bits_per_sample);
bool recorder_start(std::int32_t window, std::int32_t control);
bool recorder_stop(std::int32_t window, std::int32_t control);
bool recorder_save_wav(std::int32_t window, std::int32_t control, const GbkText& path,
                       bool overwrite);

bool player_open(std::int32_t window, std::int32_t control, const GbkText& path);
// from -1 plays from the current position; returns at once.
bool player_play(std::int32_t window, std::int32_t control, std::int32_t from);
bool player_stop(std::int32_t window, std::int32_t control);

// language 1 English, 2 Simplified Chinese; engine 1 in-process, 2 shared. Each recognised
// phrase arrives as the control's EVENT_SPEECH_RESULT on the window's thread.
bool start_dictation(std::int32_t window, std::int32_t control, std::int32_t language,
                     std::int32_t engine);

}  // namespace lilan::platform
