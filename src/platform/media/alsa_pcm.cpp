#include "platform/media/alsa_pcm.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <iostream>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/ascii_text.h"

namespace lilan::platform {
namespace {

void drop_alsa_message(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library writes its internal messages (source file, line, function) to standard error,
// again at every attempt and a dozen at a time without a sound server; the program names a
// device that cannot be opened in its own words instead (report_unusable_device).
void silence_alsa_messages() {
  static std::once_flag silenced;
  std::call_once(silenced, [] { snd_lib_error_set_handler(drop_alsa_message); });
}

std::string reason_text(int error) {
  // ALSA gives ENOENT for a name it does not know as well as for a card that is missing.
  if (error == -ENOENT || error == -ENODEV) return "no such device";
  std::string text = snd_strerror(error);
  if (!text.empty()) text[0] = ascii_lower(text[0]);
  return text;
}

// One line per setting and device name for the whole run, however often the recorder, the
// player or dictation try it again.
void report_unusable_device(snd_pcm_stream_t stream, const std::string& name,
                            const std::string& reason) {
  static std::mutex mutex;
  static std::set<std::pair<snd_pcm_stream_t, std::string>> reported;
  const std::lock_guard lock(mutex);
  if (!reported.emplace(stream, name).second) return;
  const char* setting =
      stream == SND_PCM_STREAM_CAPTURE ? "audio_input_device" : "audio_output_device";
  std::cerr << setting << " \"" << name << "\" cannot be opened (" << reason << ")\n";
}

}  // namespace

PcmHandle open_pcm(const std::string& device, snd_pcm_stream_t stream, const PcmFormat& format,
                   unsigned latency_us) {
  silence_alsa_messages();
  snd_pcm_t* raw = nullptr;
  const std::string name = device.empty() ? "default" : device;
  if (const int error = snd_pcm_open(&raw, name.c_str(), stream, SND_PCM_NONBLOCK); error < 0) {
    report_unusable_device(stream, name, reason_text(error));
    return nullptr;
  }
  PcmHandle pcm(raw);
  const snd_pcm_format_t sample =
      format.bits_per_sample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  // Resampling stays allowed for devices that need the plug layer; the rate must come out exact.
  if (const int error = snd_pcm_set_params(
          pcm.get(), sample, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(format.channels),
          static_cast<unsigned>(format.samples_per_second), 1, latency_us);
      error < 0) {
    report_unusable_device(stream, name, "refuses the format: " + reason_text(error));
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
