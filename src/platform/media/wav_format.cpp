#include "platform/media/wav_format.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace lilan::platform {
namespace {

void put(std::uint8_t* at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t get(std::span<const std::uint8_t> bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

bool is_id(std::span<const std::uint8_t> bytes, std::size_t at, const char* id) {
  return std::memcmp(bytes.data() + at, id, 4) == 0;
}

}  // namespace

std::uint32_t wav_data_limit(const PcmFormat& format) {
  // The RIFF size field counts the 36 header bytes after it as well as the data.
  const std::uint32_t most = std::numeric_limits<std::uint32_t>::max() - 36;
  const auto frame = static_cast<std::uint32_t>(format.bytes_per_frame());
  return most - most % frame;
}

std::array<std::uint8_t, kWavHeaderSize> wav_header(const PcmFormat& format,
                                                    std::uint32_t data_bytes) {
  std::array<std::uint8_t, kWavHeaderSize> header{};
  std::uint8_t* h = header.data();
  const auto frame = static_cast<std::uint32_t>(format.bytes_per_frame());
  const auto rate = static_cast<std::uint32_t>(format.samples_per_second);
  std::memcpy(h, "RIFF", 4);
  put(h + 4, 36 + data_bytes, 4);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put(h + 16, 16, 4);
  put(h + 20, 1, 2);  // integer PCM
  put(h + 22, static_cast<std::uint32_t>(format.channels), 2);
  put(h + 24, rate, 4);
  put(h + 28, rate * frame, 4);
  put(h + 32, frame, 2);
  put(h + 34, static_cast<std::uint32_t>(format.bits_per_sample), 2);
  std::memcpy(h + 36, "data", 4);
  put(h + 40, data_bytes, 4);
  return header;
}

std::optional<WavLayout> parse_wav(std::span<const std::uint8_t> head, std::uint64_t file_size) {
  if (head.size() < 12 || !is_id(head, 0, "RIFF") || !is_id(head, 8, "WAVE")) return std::nullopt;
  std::optional<PcmFormat> format;
  for (std::size_t at = 12; at + 8 <= head.size();) {
    const std::uint32_t size = get(head, at + 4, 4);
    if (is_id(head, at, "fmt ")) {
      if (size < 16 || at + 24 > head.size()) return std::nullopt;
      const std::uint32_t tag = get(head, at + 8, 2);
      const PcmFormat found{static_cast<std::int32_t>(get(head, at + 10, 2)),
                            static_cast<std::int32_t>(get(head, at + 12, 4)),
                            static_cast<std::int32_t>(get(head, at + 22, 2))};
      // 1 is integer PCM; 0xFFFE (extensible) carries it too for these sample sizes.
      const bool pcm = tag == 1 || tag == 0xFFFE;
      if (!pcm || found.channels < 1 || found.channels > 8 || found.samples_per_second < 1000 ||
          found.samples_per_second > 384000 ||
          (found.bits_per_sample != 8 && found.bits_per_sample != 16)) {
        return std::nullopt;
      }
      format = found;
    } else if (is_id(head, at, "data")) {
      if (!format) return std::nullopt;
      const std::uint64_t offset = at + 8;
      std::uint64_t bytes =
          std::min<std::uint64_t>(size, file_size > offset ? file_size - offset : 0);
      bytes -= bytes % static_cast<std::uint64_t>(format->bytes_per_frame());
      return WavLayout{*format, offset, bytes};
    }
    at += 8 + std::uint64_t{size} + (size & 1);
  }
  return std::nullopt;
}

}  // namespace lilan::platform
