// PCM audio in a WAV file: 16-bit samples and their rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace lilan::tools {

struct PcmAudio {
  int sample_rate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;  // the first channel's
};

// The samples of a RIFF WAVE file holding 16-bit PCM; nothing for any other file. A data
// chunk that claims more bytes than the file holds (as streaming writers leave it) is read
// to the end of the file.
std::optional<PcmAudio> read_wav(std::string_view bytes);

// 16-bit little-endian samples, one from each `stride` bytes: a frame's first channel.
std::vector<std::int16_t> pcm_samples(std::string_view bytes, std::size_t stride);

// The same sound at twice the sample rate.
std::vector<std::int16_t> upsample_twice(const std::vector<std::int16_t>& samples);

}  // namespace lilan::tools
