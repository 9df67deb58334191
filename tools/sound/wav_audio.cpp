/*
 * Parses RIFF WAVE bytes into the first channel's 16-bit samples, and doubles a sample rate by
 * interpolation. read_wav walks the chunks in order. It takes the rate and channel count from the
 * fmt chunk, then hands the data chunk to pcm_samples with a stride of one frame.
 */
#include "sound/wav_audio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/little_endian.h"

namespace lilan::tools {

using platform::read_le16;
using platform::read_le32;

std::optional<PcmAudio> read_wav(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    return std::nullopt;
  }
  bool format_seen = false;
  PcmAudio audio;
  std::size_t at = 12;
  // Each chunk header is a four-byte id and a little-endian size. The loop ends when fewer than 8
  // bytes remain.
  while (bytes.size() - at >= 8) {
    const std::string_view id = bytes.substr(at, 4);
    const std::size_t size = read_le32(bytes.data() + at + 4);
    at += 8;
    // The clamp means a data chunk that claims more bytes than remain is read only to the end of
    // the input.
    const std::size_t available = std::min(size, bytes.size() - at);
    if (id == "fmt ") {
      if (available < 16) return std::nullopt;
      const auto format = read_le16(bytes.data() + at);
      const auto channels = read_le16(bytes.data() + at + 2);
      // Offsets within fmt: format tag at 0, channels at 2, rate at 4, bits per sample at 14.
      const auto bits = read_le16(bytes.data() + at + 14);
      // Plain PCM, or the extensible form that some writers use for the same samples.
      if ((format != 1 && format != 0xFFFE) || channels < 1 || bits != 16) return std::nullopt;
      audio.sample_rate = static_cast<int>(read_le32(bytes.data() + at + 4));
      audio.channels = static_cast<int>(channels);
      format_seen = true;
    } else if (id == "data") {
      // Without an earlier fmt chunk the frame layout is unknown, so the file is refused.
      if (!format_seen) return std::nullopt;
      audio.samples =
          pcm_samples(bytes.substr(at, available), 2 * static_cast<std::size_t>(audio.channels));
      return audio;
    }
    // Chunks are padded to an even size.
    at += available + (available % 2);
    // The padding byte can take at one past the end. Since the loop test subtracts at from the
    // size, it must stop here.
    if (at > bytes.size()) break;
  }
  return std::nullopt;
}

std::vector<std::int16_t> pcm_samples(std::string_view bytes, std::size_t stride) {
  std::vector<std::int16_t> samples;
  // A trailing partial sample is skipped; for example, 5 bytes at stride 2 give 2 samples.
  for (std::size_t at = 0; at + 2 <= bytes.size(); at += stride) {
    samples.push_back(static_cast<std::int16_t>(read_le16(bytes.data() + at)));
  }
  return samples;
}

// Each new sample between two old ones comes from a windowed-sinc half-band filter, so the
// sound keeps its spectrum and gains no images above the old band.
std::vector<std::int16_t> upsample_twice(const std::vector<std::int16_t>& samples) {
  constexpr int kTaps = 16;
  std::array<double, kTaps> weights{};
  double sum = 0;
  // Tap k weighs the two old samples k+0.5 periods either side of the new point by a windowed
  // sinc. Each weight is used twice, hence the 2 in the sum.
  for (int k = 0; k < kTaps; ++k) {
    const double t = k + 0.5;
    const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * t / (kTaps + 0.5));
    weights[static_cast<std::size_t>(k)] =
        std::sin(std::numbers::pi * t) / (std::numbers::pi * t) * window;
    sum += 2 * weights[static_cast<std::size_t>(k)];
  }
  // Normalising the total to 1 keeps a constant signal constant: old samples all 1000 give new
  // samples of 1000 away from the ends.
  for (double& weight : weights) weight /= sum;

  const auto count = static_cast<std::ptrdiff_t>(samples.size());
  // Positions outside the input read as zero, so new samples near either end are pulled toward
  // silence.
  auto at = [&](std::ptrdiff_t i) -> double {
    return i >= 0 && i < count ? samples[static_cast<std::size_t>(i)] : 0.0;
  };
  std::vector<std::int16_t> doubled;
  doubled.reserve(samples.size() * 2);
  for (std::ptrdiff_t n = 0; n < count; ++n) {
    doubled.push_back(samples[static_cast<std::size_t>(n)]);
    double between = 0;
    for (int k = 0; k < kTaps; ++k) {
      // The new sample lies halfway between n and n+1, and samples n-k and n+1+k are the pair at
      // equal distance k+0.5 from it.
      between += weights[static_cast<std::size_t>(k)] * (at(n - k) + at(n + 1 + k));
    }
    // The filter can overshoot near steep edges, so the result is rounded and clamped to the int16
    // range. The output is always exactly twice as long as the input.
    doubled.push_back(static_cast<std::int16_t>(std::clamp(std::lround(between), -32768L, 32767L)));
  }
  return doubled;
}

}  // namespace lilan::tools
