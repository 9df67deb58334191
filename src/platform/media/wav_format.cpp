/*
 * Writes and reads the RIFF header of integer PCM WAV files. wav_data_limit and wav_header serve
 * the writer: the first caps the data so both 32-bit size fields stay valid, the second fills the
 * fixed 44-byte header. parse_wav walks the chunks in the head of an existing file to find its
 * format and the offset and size of its samples. All multi-byte fields are little-endian, through
 * the shared helpers.
 */
#include "platform/media/wav_format.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/little_endian.h"

namespace lilan::platform {
namespace {

// The caller guarantees four bytes at at: parse_wav checks for 12 bytes before testing offsets 0
// and 8, and for 8 before each chunk.
bool is_id(std::span<const std::uint8_t> bytes, std::size_t at, const char* id) {
  return std::memcmp(bytes.data() + at, id, 4) == 0;
}

}  // namespace

// Example: for 4-byte frames, most is 4294967259, which leaves a remainder of 3, so the limit is
// 4294967256.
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
  write_le32(h + 4, 36 + data_bytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  write_le32(h + 16, 16);
  write_le16(h + 20, 1);  // integer PCM
  write_le16(h + 22, static_cast<std::uint16_t>(format.channels));
  write_le32(h + 24, rate);
  // Byte rate: 44100 Hz with 4-byte frames gives 176400.
  write_le32(h + 28, rate * frame);
  write_le16(h + 32, static_cast<std::uint16_t>(frame));
  write_le16(h + 34, static_cast<std::uint16_t>(format.bits_per_sample));
  std::memcpy(h + 36, "data", 4);
  write_le32(h + 40, data_bytes);
  return header;
}

std::optional<WavLayout> parse_wav(std::span<const std::uint8_t> head, std::uint64_t file_size) {
  if (head.size() < 12 || !is_id(head, 0, "RIFF") || !is_id(head, 8, "WAVE")) return std::nullopt;
  std::optional<PcmFormat> format;
  // Chunks are visited in file order while a full 8-byte chunk header still fits in head.
  for (std::size_t at = 12; at + 8 <= head.size();) {
    const std::uint32_t size = read_le32(head.data() + at + 4);
    if (is_id(head, at, "fmt ")) {
      // The fields read are tag (+8), channels (+10), rate (+12) and bits (+22), so the chunk body
      // must hold 16 bytes and all of them must lie within head.
      if (size < 16 || at + 24 > head.size()) return std::nullopt;
      const std::uint32_t tag = read_le16(head.data() + at + 8);
      const PcmFormat found{static_cast<std::int32_t>(read_le16(head.data() + at + 10)),
                            static_cast<std::int32_t>(read_le32(head.data() + at + 12)),
                            static_cast<std::int32_t>(read_le16(head.data() + at + 22))};
      // 1 is integer PCM; 0xFFFE (extensible) carries it too for these sample sizes.
      const bool pcm = tag == 1 || tag == 0xFFFE;
      if (!pcm || found.channels < 1 || found.channels > 8 || found.samples_per_second < 1000 ||
          found.samples_per_second > 384000 ||
          (found.bits_per_sample != 8 && found.bits_per_sample != 16)) {
        return std::nullopt;
      }
      format = found;
    } else if (is_id(head, at, "data")) {
      // A data chunk before any fmt chunk rejects the file.
      if (!format) return std::nullopt;
      const std::uint64_t offset = at + 8;
      // The size is cut to what the file holds. Example: a size field of 1000, file_size 544 and
      // offset 44 give 500; with 2-byte mono frames that stays 500.
      std::uint64_t bytes =
          std::min<std::uint64_t>(size, file_size > offset ? file_size - offset : 0);
      bytes -= bytes % static_cast<std::uint64_t>(format->bytes_per_frame());
      return WavLayout{*format, offset, bytes};
    }
    // Odd-sized chunks carry one pad byte. Example: a 25-byte chunk at 36 puts the next at
    // 36+8+25+1 = 70. A chunk that runs past head ends the loop with nullopt.
    at += 8 + std::uint64_t{size} + (size & 1);
  }
  return std::nullopt;
}

}  // namespace lilan::platform
