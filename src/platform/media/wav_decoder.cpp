/*
 * Opens a WAV file for playback and hands back a decoder that streams its samples.
 * open_wav_decoder reads up to the first 64 KiB of the file, gives them to parse_wav together with
 * the file's size, and keeps the descriptor and the resulting layout in a WavDecoder. The
 * decoder's only state between calls is its byte position inside the data chunk. read advances
 * that position by whole frames, using positioned reads, and seek only moves it.
 */
#include "platform/media/wav_decoder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace lilan::platform {
namespace {

// The chunks before the samples are small; a file whose data starts later is not ours to play.
constexpr std::size_t kHeadBytes = 64 * 1024;

class WavDecoder : public AudioDecoder {
 public:
  WavDecoder(FileDescriptor file, const WavLayout& layout)
      : file_(std::move(file)), layout_(layout) {}

  PcmFormat format() const override { return layout_.format; }

  // Only whole frames are returned. Example: with 16-bit stereo (4-byte frames), 10 bytes left and
  // a 100-byte buffer, wanted is 10, cut to 8.
  std::size_t read(std::span<std::uint8_t> buffer) override {
    const auto frame = static_cast<std::uint64_t>(layout_.format.bytes_per_frame());
    const std::uint64_t left = layout_.data_bytes - std::min(layout_.data_bytes, position_);
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
    wanted -= wanted % frame;
    std::size_t got = 0;
    while (got < wanted) {
      const ssize_t n = ::pread(file_.get(), buffer.data() + got, wanted - got,
                                static_cast<off_t>(layout_.data_offset + position_ + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // cut short or unreadable: what was read is the end
      got += static_cast<std::size_t>(n);
    }
    // A read that ends mid-frame drops the partial frame, so position_ stays a multiple of the
    // frame size.
    got -= got % frame;
    position_ += got;
    return got;
  }

  // A frame past the end clamps to data_bytes, after which read returns 0; the seek itself always
  // succeeds.
  bool seek(std::uint64_t frame) override {
    position_ = std::min(layout_.data_bytes,
                         frame * static_cast<std::uint64_t>(layout_.format.bytes_per_frame()));
    return true;
  }

 private:
  FileDescriptor file_;
  WavLayout layout_;
  std::uint64_t position_ = 0;  // bytes into the data
};

}  // namespace

std::unique_ptr<AudioDecoder> open_wav_decoder(FileDescriptor file) {
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return nullptr;
  std::vector<std::uint8_t> head(kHeadBytes);
  const ssize_t n = ::pread(file.get(), head.data(), head.size(), 0);
  // An empty file or a failed read gives no decoder.
  if (n <= 0) return nullptr;
  head.resize(static_cast<std::size_t>(n));
  const auto layout = parse_wav(head, static_cast<std::uint64_t>(info.st_size));
  if (!layout) return nullptr;
  return std::make_unique<WavDecoder>(std::move(file), *layout);
}

}  // namespace lilan::platform
