#include "platform/media/recorder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

#include "platform/config.h"
#include "platform/drive_paths.h"
#include "platform/files.h"
#include "platform/media/audio_capture.h"
#include "platform/media/wav_format.h"

namespace lilan::platform {
namespace {

// Captured audio lives in fixed blocks, so a long recording grows by its own size and is never
// copied to grow; a saved block is never written again until the next start.
constexpr std::size_t kBlockBytes = 64 * 1024;
using Block = std::array<std::uint8_t, kBlockBytes>;

// A buffer of a tenth of a second in four periods: ordinary for desktop sound servers.
constexpr unsigned kCaptureLatencyUs = 100'000;

bool is_supported(const PcmFormat& f) {
  const bool rate = f.samples_per_second == 8000 || f.samples_per_second == 11025 ||
                    f.samples_per_second == 22050 || f.samples_per_second == 44100;
  return (f.channels == 1 || f.channels == 2) && rate &&
         (f.bits_per_sample == 8 || f.bits_per_sample == 16);
}

}  // namespace

struct Recorder::State {
  explicit State(std::uint64_t limit) : data_limit(limit) {}

  void append(std::span<const std::uint8_t> samples) {
    // A full recording takes no lock, so a device that hands over audio faster than real time
    // cannot keep the window's thread from the recorder.
    if (full) return;
    const std::lock_guard lock(mutex);
    std::uint64_t filled = size;
    const std::uint64_t room = kept_limit - std::min(kept_limit, filled);
    samples =
        samples.first(static_cast<std::size_t>(std::min<std::uint64_t>(room, samples.size())));
    while (!samples.empty()) {
      const std::size_t used = filled % kBlockBytes;
      if (used == 0 && filled / kBlockBytes == blocks.size()) {
        blocks.push_back(std::make_unique<Block>());
      }
      const std::size_t n = std::min(samples.size(), kBlockBytes - used);
      std::memcpy(blocks[filled / kBlockBytes]->data() + used, samples.data(), n);
      filled += n;
      samples = samples.subspan(n);
    }
    size = filled;
    if (filled >= kept_limit) full = true;
  }

  const std::uint64_t data_limit;
  PcmFormat chosen;  // the format the next start records
  PcmFormat held;    // the format of the audio held
  bool ever_started = false;
  AudioCapture capture;

  mutable std::mutex mutex;  // guards the blocks and the limit; size changes under it too
  std::deque<std::unique_ptr<Block>> blocks;
  std::atomic<std::uint64_t> size{0};
  std::uint64_t kept_limit = 0;
  std::atomic<bool> full{false};
};

Recorder::Recorder() : Recorder(UINT64_MAX) {}

Recorder::Recorder(std::uint64_t data_limit) : state_(std::make_unique<State>(data_limit)) {}

Recorder::~Recorder() { state_->capture.stop(); }

bool Recorder::set_format(std::int32_t channels, std::int32_t samples_per_second,
                          std::int32_t bits_per_sample) {
  const PcmFormat format{channels, samples_per_second, bits_per_sample};
  if (!is_supported(format)) return false;
  State& s = *state_;
  s.chosen = format;
  // A recorder that never captured saves an empty file in the format last set.
  if (!s.ever_started) s.held = format;
  return true;
}

bool Recorder::start() {
  State& s = *state_;
  s.capture.stop();
  // Cleared before the new capture can append; nothing else sets it while none runs.
  s.full = false;
  // Held while the device opens, so the new capture appends only after the old audio is gone,
  // and a failed start leaves the old audio as it was.
  std::unique_lock lock(s.mutex);
  const bool started =
      s.capture.start(platform_config().audio_input_device, s.chosen, kCaptureLatencyUs,
                      [&s](std::span<const std::uint8_t> samples) { s.append(samples); });
  if (!started) return false;
  s.blocks.clear();
  s.size = 0;
  s.held = s.chosen;
  s.ever_started = true;
  // WAV sizes are 32-bit: audio past that limit is dropped rather than written as a corrupt
  // header, and the capture itself runs on until stopped.
  const std::uint64_t limit = std::min<std::uint64_t>(s.data_limit, wav_data_limit(s.held));
  s.kept_limit = limit - limit % static_cast<std::uint64_t>(s.held.bytes_per_frame());
  return true;
}

bool Recorder::stop() {
  state_->capture.stop();
  return true;
}

bool Recorder::save_wav(const GbkText& path, bool overwrite) {
  const auto target = map_drive_path(path);
  if (!target) return false;
  std::error_code error;
  if (!overwrite && std::filesystem::exists(*target, error)) return true;

  // Full blocks are never written again while capture goes on, so only their list is taken
  // under the lock; the block being filled is copied.
  State& s = *state_;
  std::vector<std::span<const std::uint8_t>> pieces;
  std::vector<std::uint8_t> tail;
  std::array<std::uint8_t, kWavHeaderSize> header{};
  {
    const std::lock_guard lock(s.mutex);
    const std::uint64_t size = s.size;
    header = wav_header(s.held, static_cast<std::uint32_t>(size));
    pieces.emplace_back(header);
    const auto whole_blocks = static_cast<std::size_t>(size / kBlockBytes);
    for (std::size_t i = 0; i < whole_blocks; ++i) pieces.emplace_back(*s.blocks[i]);
    if (size % kBlockBytes != 0) {
      const std::uint8_t* begin = s.blocks[whole_blocks]->data();
      tail.assign(begin, begin + size % kBlockBytes);
    }
  }
  if (!tail.empty()) pieces.emplace_back(tail);
  return write_file_replacing(*target, pieces);
}

std::uint64_t Recorder::captured_bytes() const { return state_->size; }

}  // namespace lilan::platform
