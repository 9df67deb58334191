#include "platform/media/alsa_pcm.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace lilan::platform {

PcmHandle open_pcm(const std::string& device, snd_pcm_stream_t stream, const PcmFormat& format,
                   unsigned latency_us) {
  snd_pcm_t* raw = nullptr;
  const std::string name = device.empty() ? "default" : device;
  if (snd_pcm_open(&raw, name.c_str(), stream, SND_PCM_NONBLOCK) < 0) return nullptr;
  PcmHandle pcm(raw);
  const snd_pcm_format_t sample =
      format.bits_per_sample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  // Resampling stays allowed for devices that need the plug layer; the rate must come out exact.
  if (snd_pcm_set_params(pcm.get(), sample, SND_PCM_ACCESS_RW_INTERLEAVED,
                         static_cast<unsigned>(format.channels),
                         static_cast<unsigned>(format.samples_per_second), 1, latency_us) < 0) {
    return nullptr;
  }
  return pcm;
}

StopSignal::StopSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal() {
  if (fd_ >= 0) close(fd_);
}

void StopSignal::raise() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
}

bool StopSignal::raised() const {
  pollfd fd{fd_, POLLIN, 0};
  return poll(&fd, 1, 0) > 0;
}

void StopSignal::clear() {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t got = read(fd_, &count, sizeof count);
}

bool wait_for_pcm(snd_pcm_t* pcm, const StopSignal& stop) {
  const int count = snd_pcm_poll_descriptors_count(pcm);
  if (count <= 0) return false;
  std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
  snd_pcm_poll_descriptors(pcm, fds.data(), static_cast<unsigned>(count));
  fds.back() = {stop.fd(), POLLIN, 0};
  for (;;) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (fds.back().revents != 0) return false;
    unsigned short events = 0;
    snd_pcm_poll_descriptors_revents(pcm, fds.data(), static_cast<unsigned>(count), &events);
    // An error shows up in the next read or write, which recovers from it.
    if (events != 0) return true;
  }
}

}  // namespace lilan::platform
