// The media components' figures, each against its target, through a private sound server:
//   start latency of the recorder and the player (median of 20, target under 50 ms each),
//   idle cost (no thread running, 0% CPU over 10 s),
//   memory while recording 60 s at 8 kHz mono 16 bits (growth near the audio's 16,000 B/s),
//   saving an hour of such audio (58 MB; target under 1 s),
//   dictation listening to silence (its share of one core).
// Usage: media_bench [all|latency|idle|memory|save|dictation]
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "loopback/temp_dir.h"
#include "loopback/wait_until.h"
#include "platform/config.h"
#include "platform/media/dictation_control.h"
#include "platform/media/media_player.h"
#include "platform/media/recorder.h"
#include "sound/pulse_server.h"
#include "sound/sound_files.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using lilan::platform::platform_config;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Kernel-counted context switches of every thread of this process, the main thread's
// included: each is a thread that went to sleep and woke again.
long context_switches() {
  long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
          line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        total += std::stol(line.substr(line.find(':') + 1));
      }
    }
  }
  return total;
}

long thread_count() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                       std::filesystem::directory_iterator());
}

long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

void latency(const lilan::tools::PulseServer& server) {
  std::vector<double> recorder_ms;
  for (int i = 0; i < 20; ++i) {
    lilan::platform::Recorder recorder;
    recorder.set_format(1, 8000, 16);
    const auto start = Clock::now();
    if (!recorder.start() ||
        !lilan::tools::wait_until([&] { return recorder.captured_bytes() > 0; }, 5s, 200us)) {
      std::printf("recorder: no audio captured\n");
      return;
    }
    recorder_ms.push_back(ms_since(start));
    recorder.stop();
  }
  std::printf("recorder_start to first captured frame: median %.1f ms (min %.1f, max %.1f)\n",
              median(recorder_ms), *std::min_element(recorder_ms.begin(), recorder_ms.end()),
              *std::max_element(recorder_ms.begin(), recorder_ms.end()));

  const auto speech = server.folder() / "speech.wav";
  lilan::tools::make_speech("Here is the answer.", speech);
  lilan::tools::convert_sound(speech, server.folder() / "reply.mp3", 24000);
  platform_config().drive_d_directory = server.folder().string();
  std::vector<double> player_ms;
  lilan::platform::MediaPlayer player;
  player.open("D:\\reply.mp3");
  for (int i = 0; i < 20; ++i) {
    player.stop();
    const std::uint64_t before = player.frames_played();
    const auto start = Clock::now();
    if (!player.play(-1) ||
        !lilan::tools::wait_until([&] { return player.frames_played() > before; }, 5s, 200us)) {
      std::printf("player: nothing played\n");
      return;
    }
    player_ms.push_back(ms_since(start));
  }
  player.stop();
  std::printf(
      "player_play to first frame handed to the device: median %.1f ms (min %.1f, max %.1f)\n",
      median(player_ms), *std::min_element(player_ms.begin(), player_ms.end()),
      *std::max_element(player_ms.begin(), player_ms.end()));
}

void idle(const lilan::tools::PulseServer& server) {
  // Each component has worked once and is now idle, as between two voice turns.
  lilan::platform::Recorder recorder;
  lilan::platform::MediaPlayer player;
  recorder.start();
  std::this_thread::sleep_for(300ms);
  recorder.stop();
  const auto speech = server.folder() / "speech.wav";
  lilan::tools::make_speech("Idle.", speech);
  lilan::tools::convert_sound(speech, server.folder() / "idle.mp3", 24000);
  platform_config().drive_d_directory = server.folder().string();
  player.open("D:\\idle.mp3");
  player.play(-1);
  lilan::tools::wait_until([&] { return !player.playing(); }, 10s);
  player.stop();
  std::this_thread::sleep_for(200ms);

  const long threads = thread_count();
  const long switches = context_switches();
  const double cpu = cpu_seconds();
  std::this_thread::sleep_for(10s);
  // The main thread's own sleep is one switch.
  std::printf("idle 10 s: %ld threads, %ld context switches (1 is this sleep), %.3f%% CPU\n",
              threads, context_switches() - switches, (cpu_seconds() - cpu) / 10 * 100);
}

// Bytes the program has taken from the heap, the recorder's blocks among them.
double heap_bytes() { return static_cast<double>(mallinfo2().uordblks); }

void memory() {
  lilan::platform::Recorder recorder;
  recorder.set_format(1, 8000, 16);
  recorder.start();
  std::this_thread::sleep_for(2s);
  const long rss_start = resident_kib();
  const double heap_start = heap_bytes();
  const std::uint64_t captured_start = recorder.captured_bytes();
  std::this_thread::sleep_for(30s);
  const long rss_middle = resident_kib();
  std::this_thread::sleep_for(30s);
  const double seconds = 60;
  const double captured = static_cast<double>(recorder.captured_bytes() - captured_start);
  const double heap = heap_bytes() - heap_start;
  const long rss_end = resident_kib();
  recorder.stop();
  std::printf(
      "recording 60 s: captured %.0f B/s; heap grew %.0f B/s; resident memory grew %.0f B/s "
      "(first half %.0f, second half %.0f)\n",
      captured / seconds, heap / seconds, static_cast<double>(rss_end - rss_start) * 1024 / seconds,
      static_cast<double>(rss_middle - rss_start) * 1024 / 30,
      static_cast<double>(rss_end - rss_middle) * 1024 / 30);
}

void save() {
  // ALSA's null device, from the system's configuration, hands over silence as fast as it is
  // read, so an hour of audio (3600 s x 16,000 B) is captured in seconds rather than an hour.
  constexpr std::uint64_t kHour = 3600ull * 16000;
  const lilan::tools::TempDir drive;
  platform_config().audio_input_device = "null";
  platform_config().drive_d_directory = drive.path().string();
  // The recorder keeps exactly an hour and drops what the null device hands over after it.
  lilan::platform::Recorder recorder(kHour);
  recorder.set_format(1, 8000, 16);
  if (!recorder.start() ||
      !lilan::tools::wait_until([&] { return recorder.captured_bytes() >= kHour; }, 120s, 200us)) {
    std::printf("save: could not capture an hour from ALSA's null device\n");
    return;
  }
  recorder.stop();
  const std::uint64_t bytes = recorder.captured_bytes();
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    if (!recorder.save_wav("D:\\hour.wav", true)) {
      std::printf("save failed\n");
      return;
    }
    times.push_back(ms_since(start));
  }
  platform_config().audio_input_device.clear();
  std::printf("save_wav of %.1f MB: median %.0f ms of 5 (max %.0f)\n",
              static_cast<double>(bytes) / 1e6, median(times),
              *std::max_element(times.begin(), times.end()));
}

void dictation() {
  lilan::platform::DictationControl control;
  if (!control.start(1, 1, [](lilan::GbkText) {}) ||
      !lilan::tools::wait_until([&] { return control.listening(); }, 120s, 200us)) {
    std::printf("dictation did not start\n");
    return;
  }
  std::this_thread::sleep_for(2s);
  const double cpu = cpu_seconds();
  std::this_thread::sleep_for(20s);
  std::printf("dictation on silence: %.2f%% of one core over 20 s\n",
              (cpu_seconds() - cpu) / 20 * 100);
  control.stop();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "all";
  const std::array<std::string_view, 6> modes = {"all",    "latency", "idle",
                                                 "memory", "save",    "dictation"};
  if (std::find(modes.begin(), modes.end(), what) == modes.end()) {
    std::fprintf(stderr, "usage: %s [all|latency|idle|memory|save|dictation]\n", argv[0]);
    return 2;
  }
  // Before the sound server takes over ALSA's configuration.
  if (what == "all" || what == "save") save();
  if (what == "save") return 0;
  lilan::tools::PulseServer server;
  if (what == "all" || what == "latency") latency(server);
  if (what == "all" || what == "idle") idle(server);
  if (what == "all" || what == "memory") memory();
  if (what == "all" || what == "dictation") dictation();
  return 0;
}
