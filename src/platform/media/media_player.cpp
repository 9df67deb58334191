#include "platform/media/media_player.h"

#include <atomic>
#include <thread>
#include <vector>

#include "platform/config.h"
#include "platform/drive_paths.h"
#include "platform/media/alsa_pcm.h"
#include "platform/media/audio_decoder.h"

namespace lilan::platform {
namespace {

// A buffer of a tenth of a second in four periods: ordinary for desktop sound servers.
constexpr unsigned kPlaybackLatencyUs = 100'000;

// Hands the decoded file to the device until its end or a stop. The device is closed here, so
// a finished playback leaves no thread of the sound library behind.
void play_to_end(PcmHandle pcm, AudioDecoder& decoder, const StopSignal& stop,
                 std::atomic<std::uint64_t>& frames_played) {
  snd_pcm_uframes_t buffer_frames = 0;
  snd_pcm_uframes_t period_frames = 0;
  snd_pcm_get_params(pcm.get(), &buffer_frames, &period_frames);
  const auto frame_bytes = static_cast<std::size_t>(snd_pcm_frames_to_bytes(pcm.get(), 1));
  std::vector<std::uint8_t> buffer(period_frames * frame_bytes);
  // The stop is looked at every period, for a device that never makes the writer wait.
  while (!stop.raised()) {
    const std::size_t bytes = decoder.read(buffer);
    if (bytes == 0) break;
    const std::size_t frames = bytes / frame_bytes;
    for (std::size_t done = 0; done < frames;) {
      const snd_pcm_sframes_t written =
          snd_pcm_writei(pcm.get(), buffer.data() + done * frame_bytes, frames - done);
      if (written == -EAGAIN) {
        if (!wait_for_pcm(pcm.get(), stop)) return;
        continue;
      }
      if (written < 0) {
        // An underrun is a gap in the sound and playback goes on; anything else ends it.
        if (snd_pcm_recover(pcm.get(), static_cast<int>(written), 1) < 0) return;
        continue;
      }
      done += static_cast<std::size_t>(written);
      frames_played += static_cast<std::uint64_t>(written);
    }
  }
  if (stop.raised()) return;
  // Lets the device play what it holds; a stop meanwhile waits at most one buffer.
  snd_pcm_nonblock(pcm.get(), 0);
  snd_pcm_drain(pcm.get());
}

}  // namespace

struct MediaPlayer::State {
  // Ends the playback thread; the decoder is the caller's again afterwards.
  void halt() {
    if (!thread.joinable()) return;
    stop.raise();
    thread.join();
    stop.clear();
  }

  std::unique_ptr<AudioDecoder> decoder;
  StopSignal stop;
  std::thread thread;
  std::atomic<bool> playing{false};
  std::atomic<std::uint64_t> frames_played{0};
};

MediaPlayer::MediaPlayer() : state_(std::make_unique<State>()) {}

MediaPlayer::~MediaPlayer() { state_->halt(); }

bool MediaPlayer::open(const GbkText& path) {
  State& s = *state_;
  s.halt();
  s.decoder.reset();
  const auto file = map_drive_path(path);
  if (file) s.decoder = open_audio_decoder(*file);
  return s.decoder != nullptr;
}

bool MediaPlayer::play(std::int32_t from) {
  State& s = *state_;
  if (!s.decoder) return false;
  if (from >= 0) {
    s.halt();
    const auto rate = static_cast<std::uint64_t>(s.decoder->format().samples_per_second);
    s.decoder->seek(static_cast<std::uint64_t>(from) * rate / 1000);
  }
  if (s.playing) return true;
  s.halt();
  PcmHandle pcm = open_pcm(platform_config().audio_output_device, SND_PCM_STREAM_PLAYBACK,
                           s.decoder->format(), kPlaybackLatencyUs);
  if (!pcm) return false;
  s.playing = true;
  s.thread = std::thread([&s, pcm = std::move(pcm)]() mutable {
    play_to_end(std::move(pcm), *s.decoder, s.stop, s.frames_played);
    s.playing = false;
  });
  return true;
}

bool MediaPlayer::stop() {
  State& s = *state_;
  s.halt();
  if (!s.decoder) return false;
  s.decoder->seek(0);
  return true;
}

bool MediaPlayer::playing() const { return state_->playing; }

std::uint64_t MediaPlayer::frames_played() const { return state_->frames_played; }

}  // namespace lilan::platform
