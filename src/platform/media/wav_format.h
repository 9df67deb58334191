// The PCM WAV layout the recorder writes and the player reads: a RIFF file whose "fmt " chunk
// describes integer PCM and whose "data" chunk holds the samples.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace lilan::platform {

struct PcmFormat {
  std::int32_t channels = 1;
  std::int32_t samples_per_second = 8000;
  std::int32_t bits_per_sample = 16;

  std::int32_t bytes_per_frame() const { return channels * bits_per_sample / 8; }
  bool operator==(const PcmFormat&) const = default;
};

inline constexpr std::size_t kWavHeaderSize = 44;

// The largest data chunk whose sizes fit the header's 32-bit fields, whole frames only.
std::uint32_t wav_data_limit(const PcmFormat& format);

// The 44-byte header for data_bytes of samples (at most wav_data_limit).
std::array<std::uint8_t, kWavHeaderSize> wav_header(const PcmFormat& format,
                                                    std::uint32_t data_bytes);

struct WavLayout {
  PcmFormat format;
  std::uint64_t data_offset = 0;
  std::uint64_t data_bytes = 0;
};

// The format and the place of the samples in a file that starts with these bytes, which hold at
// least the chunks before the data; nullopt when it is not 8- or 16-bit integer PCM WAV. A data
// size larger than the file is cut to what file_size leaves.
std::optional<WavLayout> parse_wav(std::span<const std::uint8_t> head, std::uint64_t file_size);

}  // namespace lilan::platform
