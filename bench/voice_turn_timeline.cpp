// The time line of voice turns against the local stand-in services, and the turns' own
// overhead: everything but the typing pauses and the time the services spend answering.
//
// Usage: voice_turn_timeline [turns]   (runs on Qt's offscreen platform unless told otherwise)
//
// Arrivals are seen by watching the services' request record from a thread of our own, and
// answers by the services' log, which they write once a reply is ready. The typing has ended
// when the chat request arrives: nothing but building its URL stands between the two.
#include <time.h>

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/reply_audio_number.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/typing_effect.h"
#include "app/window_ids.h"
#include "platform/config.h"
#include "platform/runtime/controls.h"
#include "platform/runtime/form_runtime.h"
#include "stand_in_services/stand_in_services.h"
#include "stand_in_settings/stand_in_settings.h"

namespace {

using namespace lilan;
using Clock = std::chrono::steady_clock;

constexpr const char* kSentence = "hello world";

double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Answer {
  std::string line;  // "POST /oauth/2.0/token 200"
  Clock::time_point at;
};

struct TurnFigures {
  std::vector<std::pair<std::string, double>> timeline;  // event, ms after the release
  double total_ms = 0;
  double service_ms = 0;
  double typing_pauses_ms = 0;
  double thread_cpu_ms = 0;  // what the window's thread itself worked during the turn
  double overhead_ms() const { return total_ms - service_ms - typing_pauses_ms; }
};

class Observed {
 public:
  explicit Observed(tools::StandInServices& services) : services_(services) {}

  void answer(const std::string& line) {
    std::lock_guard lock(mutex_);
    answers_.push_back({line, Clock::now()});
  }

  // Arrival times of requests, by polling the services' record on a thread of our own.
  void start_watching() {
    watching_ = true;
    watcher_ = std::thread([this] {
      std::size_t seen = services_.requests().size();
      while (watching_) {
        const std::size_t now = services_.requests().size();
        if (now > seen) {
          std::lock_guard lock(mutex_);
          for (; seen < now; ++seen) arrivals_.push_back(Clock::now());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    });
  }
  void stop_watching() {
    watching_ = false;
    if (watcher_.joinable()) watcher_.join();
  }
  void clear() {
    std::lock_guard lock(mutex_);
    answers_.clear();
    arrivals_.clear();
  }
  std::vector<Answer> answers() {
    std::lock_guard lock(mutex_);
    return answers_;
  }
  std::vector<Clock::time_point> arrivals() {
    std::lock_guard lock(mutex_);
    return arrivals_;
  }

 private:
  tools::StandInServices& services_;
  std::mutex mutex_;
  std::vector<Answer> answers_;
  std::vector<Clock::time_point> arrivals_;
  std::atomic<bool> watching_{false};
  std::thread watcher_;
};

TurnFigures one_turn(Observed& observed) {
  observed.clear();
  platform::dispatch_event(WINDOW_MAIN, CTRL_TALK_BUTTON, EVENT_BUTTON_PRESSED);
  const double cpu_before = thread_cpu_ms();
  const Clock::time_point released = Clock::now();
  platform::dispatch_event(WINDOW_MAIN, CTRL_TALK_BUTTON, EVENT_BUTTON_RELEASED);
  const Clock::time_point ended = Clock::now();
  const double cpu_used = thread_cpu_ms() - cpu_before;
  // The last answer's log line may follow the reply by a moment.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));

  TurnFigures figures;
  figures.thread_cpu_ms = cpu_used;
  const std::vector<Answer> answers = observed.answers();
  const std::vector<Clock::time_point> arrivals = observed.arrivals();
  const char* names[] = {"token", "recognition", "chat", "second token", "synthesis"};
  for (std::size_t i = 0; i < answers.size() && i < std::size(names); ++i) {
    if (i < arrivals.size()) {
      figures.timeline.emplace_back(std::string(names[i]) + " sent",
                                    ms_between(released, arrivals[i]));
    }
    figures.timeline.emplace_back(std::string(names[i]) + " answered",
                                  ms_between(released, answers[i].at));
    if (i < arrivals.size()) figures.service_ms += ms_between(arrivals[i], answers[i].at);
    if (i == 1 && arrivals.size() > 2) {
      figures.timeline.emplace_back("typed", ms_between(released, arrivals[2]));
    }
  }
  figures.timeline.emplace_back("playback started", ms_between(released, ended));
  figures.total_ms = ms_between(released, ended);
  figures.typing_pauses_ms = TYPING_DELAY_MS * static_cast<double>(std::string(kSentence).size());
  if (answers.size() != 5 || arrivals.size() != 5) {
    std::fprintf(stderr, "expected 5 requests, saw %zu arrivals and %zu answers\n", arrivals.size(),
                 answers.size());
  }
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);

  const std::filesystem::path drive =
      std::filesystem::temp_directory_path() / ("lilan-timeline-" + std::to_string(getpid()));
  std::filesystem::create_directories(drive);
  platform::platform_config().drive_d_directory = drive.string();

  tools::StandInConfig config = tools::random_stand_in_config();
  // Fixed words, so every turn types the same sentence whatever the microphone heard.
  config.recognition_words = kSentence;
  Observed* observed_ptr = nullptr;
  tools::StandInServices services(config, [&observed_ptr](const std::string& line) {
    if (observed_ptr) observed_ptr->answer(line);
  });
  Observed observed(services);
  observed_ptr = &observed;

  tools::use_stand_in_services(services);

  load_main_window();
  QApplication::processEvents();
  observed.start_watching();

  std::vector<TurnFigures> all;
  for (int i = 0; i < turns; ++i) all.push_back(one_turn(observed));
  observed.stop_watching();

  std::printf("Time line of the first turn (ms after the release):\n");
  for (const auto& [event, ms] : all.front().timeline) {
    std::printf("  %-18s %8.1f\n", event.c_str(), ms);
  }
  std::vector<double> overheads, cpu;
  for (const TurnFigures& f : all) {
    overheads.push_back(f.overhead_ms());
    cpu.push_back(f.thread_cpu_ms);
  }
  std::sort(overheads.begin(), overheads.end());
  std::sort(cpu.begin(), cpu.end());
  const TurnFigures& first = all.front();
  std::printf("First turn: total %.1f ms = services %.1f + typing pauses %.1f + overhead %.1f\n",
              first.total_ms, first.service_ms, first.typing_pauses_ms, first.overhead_ms());
  std::printf(
      "Turn overhead over %d turns (everything but the typing pauses and the services' time): "
      "median %.1f ms, max %.1f ms (target: under 50 ms)\n",
      turns, overheads[overheads.size() / 2], overheads.back());
  std::printf("Of that, work of the window's thread per turn: median %.1f ms, max %.1f ms\n",
              cpu[cpu.size() / 2], cpu.back());

  unload_main_window();
  std::filesystem::remove_all(drive);
  return overheads[overheads.size() / 2] < 50.0 ? 0 : 1;
}
