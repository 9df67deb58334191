#include "platform/media/audio_capture.h"

#include <vector>

namespace lilan::platform {

AudioCapture::~AudioCapture() { stop(); }

bool AudioCapture::start(const std::string& device, const PcmFormat& format, unsigned latency_us,
                         Consumer consumer, Preparation prepare) {
  if (running()) return false;
  pcm_ = open_pcm(device, SND_PCM_STREAM_CAPTURE, format, latency_us);
  if (!pcm_) return false;
  stop_.clear();
  thread_ = std::thread(&AudioCapture::run, this, std::move(consumer), std::move(prepare));
  return true;
}

void AudioCapture::stop() {
  if (!running()) return;
  stop_.raise();
  thread_.join();
  pcm_.reset();
}

void AudioCapture::run(Consumer consumer, Preparation prepare) {
  snd_pcm_t* pcm = pcm_.get();
  // The device starts once the consumer is ready: what is said before is not captured, rather
  // than piling up into an overrun.
  if ((prepare && !prepare()) || snd_pcm_start(pcm) < 0) return;
  snd_pcm_uframes_t buffer_frames = 0;
  snd_pcm_uframes_t period_frames = 0;
  snd_pcm_get_params(pcm, &buffer_frames, &period_frames);
  const auto frame_bytes = static_cast<std::size_t>(snd_pcm_frames_to_bytes(pcm, 1));
  std::vector<std::uint8_t> buffer(period_frames * frame_bytes);
  // One read per wake-up: a device that never runs dry still lets the stop signal through.
  while (wait_for_pcm(pcm, stop_)) {
    const snd_pcm_sframes_t got = snd_pcm_readi(pcm, buffer.data(), period_frames);
    if (got == -EAGAIN) continue;
    if (got < 0) {
      // An overrun loses audio but capture goes on; anything else (the device gone) ends it.
      if (snd_pcm_recover(pcm, static_cast<int>(got), 1) < 0 || snd_pcm_start(pcm) < 0) return;
      continue;
    }
    consumer(std::span(buffer.data(), static_cast<std::size_t>(got) * frame_bytes));
  }
}

}  // namespace lilan::platform
