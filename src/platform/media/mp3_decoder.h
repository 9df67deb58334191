// MP3 files for the player, decoded by libmpg123.
#pragma once

#include <memory>

#include "platform/file_descriptor.h"
#include "platform/media/audio_decoder.h"

namespace lilan::platform {

// nullptr when no MPEG audio frame is found near the start of the file.
std::unique_ptr<AudioDecoder> open_mp3_decoder(FileDescriptor file);

}  // namespace lilan::platform
