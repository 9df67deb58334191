#include "platform/media/mp3_decoder.h"

#include <mpg123.h>

#include "platform/c_handle.h"

namespace lilan::platform {
namespace {

void close_and_delete(mpg123_handle* handle) {
  mpg123_close(handle);
  mpg123_delete(handle);
}
using Mpg123Handle = CHandle<&close_and_delete>;

Mpg123Handle new_handle() {
  // A no-op in current libmpg123, required once by older ones.
  static const int initialised = mpg123_init();
  if (initialised != MPG123_OK) return nullptr;
  Mpg123Handle handle(mpg123_new(nullptr, nullptr));
  if (!handle) return nullptr;
  // Every rate, 16-bit signed only, so the device is always opened the same way.
  mpg123_format_none(handle.get());
  const long* rates = nullptr;
  std::size_t count = 0;
  mpg123_rates(&rates, &count);
  for (std::size_t i = 0; i < count; ++i) {
    mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  return handle;
}

class Mp3Decoder : public AudioDecoder {
 public:
  Mp3Decoder(FileDescriptor file, Mpg123Handle handle, const PcmFormat& format)
      : file_(std::move(file)), handle_(std::move(handle)), format_(format) {}

  PcmFormat format() const override { return format_; }

  std::size_t read(std::span<std::uint8_t> buffer) override {
    while (!ended_) {
      std::size_t done = 0;
      const int result = mpg123_read(handle_.get(), buffer.data(), buffer.size(), &done);
      if (result == MPG123_NEW_FORMAT) {
        // A change of rate or channels inside the file would need another device: it ends there.
        if (!same_format()) ended_ = true;
        if (ended_ || done == 0) continue;
      } else if (result != MPG123_OK) {
        ended_ = true;  // the end, or a broken stream; what came with it still plays
      }
      return done - done % static_cast<std::size_t>(format_.bytes_per_frame());
    }
    return 0;
  }

  bool seek(std::uint64_t frame) override {
    ended_ = mpg123_seek(handle_.get(), static_cast<off_t>(frame), SEEK_SET) < 0;
    return !ended_;
  }

 private:
  bool same_format() {
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    mpg123_getformat(handle_.get(), &rate, &channels, &encoding);
    return rate == format_.samples_per_second && channels == format_.channels;
  }

  FileDescriptor file_;
  Mpg123Handle handle_;
  PcmFormat format_;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<AudioDecoder> open_mp3_decoder(FileDescriptor file) {
  Mpg123Handle handle = new_handle();
  if (!handle || mpg123_open_fd(handle.get(), file.get()) != MPG123_OK) return nullptr;
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  // Finding the format reads up to the first frame: text or other bytes fail here.
  if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK) return nullptr;
  const PcmFormat format{channels, static_cast<std::int32_t>(rate), 16};
  return std::make_unique<Mp3Decoder>(std::move(file), std::move(handle), format);
}

}  // namespace lilan::platform
