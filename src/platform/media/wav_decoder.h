// PCM WAV files for the player.
#pragma once

#include <memory>

#include "platform/file_descriptor.h"
#include "platform/media/audio_decoder.h"

namespace lilan::platform {

// nullptr when the file is not 8- or 16-bit integer PCM WAV.
std::unique_ptr<AudioDecoder> open_wav_decoder(FileDescriptor file);

}  // namespace lilan::platform
