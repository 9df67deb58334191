// Opening an ALSA device for the media components, and the wake-up that ends their threads.
#pragma once

#include <alsa/asoundlib.h>

#include <string>

#include "platform/c_handle.h"
#include "platform/media/wav_format.h"

namespace lilan::platform {

using PcmHandle = CHandle<&snd_pcm_close>;

// The named device ("" is "default"), non-blocking, interleaved, exactly this format, with a
// buffer of about latency_us in four periods. nullptr when it cannot be opened or refuses the
// format.
PcmHandle open_pcm(const std::string& device, snd_pcm_stream_t stream, const PcmFormat& format,
                   unsigned latency_us);

// An eventfd that a media thread polls next to its device, so that stopping it never waits for
// the device.
class StopSignal {
 public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  int fd() const { return fd_; }
  void raise();
  bool raised() const;
  // Clears a raised signal, for the next run.
  void clear();

 private:
  int fd_;
};

// Waits until the device is ready or the stop signal is raised; false once it is raised, or
// when polling fails.
bool wait_for_pcm(snd_pcm_t* pcm, const StopSignal& stop);

}  // namespace lilan::platform
