// The number of the current reply audio file "D:\<number>.mp3": 0 at start, then the number
// each synthesis draws (1000 to 2000).
#pragma once

#include <cstdint>

namespace lilan {

extern std::int32_t reply_audio_number;

}  // namespace lilan
