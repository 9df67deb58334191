/*
 * Defines the shared reply audio number, zero until a synthesis draws one.
 */
#include "app/reply_audio_number.h"

namespace lilan {

std::int32_t reply_audio_number = 0;

}  // namespace lilan
