// Records the input device into memory on a thread of its own and saves it as PCM WAV.
// Called from one thread (the window's); only the capture runs elsewhere.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/types.h"

namespace lilan::platform {

class Recorder {
 public:
  Recorder();
  // data_limit caps the bytes of samples kept (whole frames); the default, and any larger
  // value, is the most a WAV header can describe, just under 4 GiB.
  explicit Recorder(std::uint64_t data_limit);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // 1 or 2 channels; 8000, 11025, 22050 or 44100 Hz; 8 or 16 bits. False for anything else.
  bool set_format(std::int32_t channels, std::int32_t samples_per_second,
                  std::int32_t bits_per_sample);
  // Opens the input device, drops what was captured so far and captures anew (also while
  // already recording). False, keeping the previous audio, when the device cannot be opened
  // or refuses the format.
  bool start();
  bool stop();
  // Writes everything captured since the last successful start as PCM WAV with a 44-byte
  // header; true when the file exists afterwards.
  bool save_wav(const GbkText& path, bool overwrite);

  // Bytes of samples captured since the last successful start (any thread).
  std::uint64_t captured_bytes() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lilan::platform
