// A sound file decoded to interleaved PCM for the player. The decoder reads through a
// descriptor opened once, so a file deleted or replaced while it plays is still read whole, and
// one cut short ends early.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "platform/media/wav_format.h"

namespace lilan::platform {

class AudioDecoder {
 public:
  virtual ~AudioDecoder() = default;
  // 16-bit signed, or 8-bit unsigned for 8-bit WAV.
  virtual PcmFormat format() const = 0;
  // Whole frames into the buffer; 0 at the end, after a read error or a broken stream.
  virtual std::size_t read(std::span<std::uint8_t> buffer) = 0;
  // Moves to this frame from the start; false when the stream cannot.
  virtual bool seek(std::uint64_t frame) = 0;
};

// The decoder for the file's extension, .mp3 or .wav (any case); nullptr for another
// extension, a file that cannot be read, or one that is not audio of that kind.
std::unique_ptr<AudioDecoder> open_audio_decoder(const std::filesystem::path& file);

}  // namespace lilan::platform
