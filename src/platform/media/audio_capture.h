// Capture from an input device on a thread of its own, handing each period of samples to a
// consumer on that thread. Shared by the recorder and dictation, which may capture at once.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <thread>

#include "platform/media/alsa_pcm.h"

namespace lilan::platform {

class AudioCapture {
 public:
  using Consumer = std::function<void(std::span<const std::uint8_t> samples)>;
  // Runs on the capture thread before the device starts; false ends the capture there.
  using Preparation = std::function<bool()>;

  AudioCapture() = default;
  ~AudioCapture();
  AudioCapture(const AudioCapture&) = delete;
  AudioCapture& operator=(const AudioCapture&) = delete;

  // Opens the device and starts capturing; false, with nothing running, when the device cannot
  // be opened or refuses the format. A running capture must be stopped first.
  bool start(const std::string& device, const PcmFormat& format, unsigned latency_us,
             Consumer consumer, Preparation prepare = {});
  // Ends the thread and closes the device; nothing more reaches the consumer afterwards.
  void stop();
  bool running() const { return thread_.joinable(); }

 private:
  void run(Consumer consumer, Preparation prepare);

  PcmHandle pcm_;
  StopSignal stop_;
  std::thread thread_;
};

}  // namespace lilan::platform
