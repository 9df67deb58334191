// One scripted voice turn, the demo for a machine without a desktop: the real window on the X
// server it is given (Xvfb), a private sound server whose microphone hears a sentence spoken
// by espeak-ng, and the local stand-in services. Prints the chat log and saves a screenshot.
// SIGINT, SIGTERM or SIGHUP ends it between its steps, with its sound server, its services and
// their temporary folders gone.
//
// Usage: lilan-scripted-turn SCREENSHOT.png ["English sentence to speak"]
#include <signal.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/settings.h"
#include "app/startup.h"
#include "app/window_ids.h"
#include "platform/config.h"
#include "platform/encoding_convert.h"
#include "platform/runtime/controls.h"
#include "platform/runtime/form_widgets.h"
#include "sound/pulse_server.h"
#include "sound/sound_files.h"
#include "stand_in_services/stand_in_services.h"
#include "stand_in_settings/stand_in_settings.h"

namespace {

using namespace lilan;
using namespace std::chrono_literals;

// A stop signal only notes itself here. The turn looks between its steps and returns, so that
// every folder and process it made goes with its owner's destructor; a signal's default
// action would leave them behind.
std::atomic<int> stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void note_stop_signal(int signal_number) { stop_signal = signal_number; }

void catch_stop_signals() {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    sigaction(signal_number, nullptr, &current);
    // Whoever started us ignoring one (nohup) meant it.
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = note_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
  }
}

bool stopped() { return stop_signal != 0; }

// Keeps the window's events going until `done` holds, the limit passes or a stop signal
// comes.
template <typename Done>
void wait_with_events(Done done, std::chrono::milliseconds limit) {
  const QDeadlineTimer deadline(limit);
  while (!done() && !stopped() && !deadline.hasExpired()) QTest::qWait(20);
}

void pause_with_events(std::chrono::milliseconds length) {
  wait_with_events([] { return false; }, length);
}

std::string utf8_of(const GbkText& text) {
  const ByteSet bytes =
      platform::encoding_convert(ByteSet(text.begin(), text.end()), "GBK", "UTF-8");
  return std::string(bytes.begin(), bytes.end());
}

// The main window, unloaded on every way out once it is loaded.
class MainWindow {
 public:
  MainWindow() { load_main_window(); }
  ~MainWindow() { unload_main_window(); }
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
};

// The exit status of a turn cut short by a stop signal, as a shell reports it.
int stopped_status() { return 128 + stop_signal; }

int scripted_turn(const std::filesystem::path& screenshot, const std::string& sentence) {
  tools::PulseServer pulse;  // points ALSA's default device at its "mic" and "speaker"
  if (stopped()) return stopped_status();
  tools::StandInServices services(tools::random_stand_in_config(), [](const std::string& line) {
    std::cout << "  stand-in service answered: " << line << std::endl;
  });
  services.prepare_recogniser();
  tools::use_stand_in_services(services);
  const std::filesystem::path drive = pulse.folder() / "drive";
  std::filesystem::create_directory(drive);
  platform::platform_config().drive_d_directory = drive.string();
  tools::make_speech(sentence, pulse.folder() / "question.wav");
  if (stopped()) return stopped_status();

  const MainWindow main_window;
  QWidget* window = platform::window_widget(WINDOW_MAIN);
  if (!QTest::qWaitForWindowExposed(window)) {
    std::cerr << "the window was not shown\n";
    return 1;
  }
  QWidget* button = platform::control_widget(WINDOW_MAIN, CTRL_TALK_BUTTON);
  const QPoint centre = button->mapTo(window, button->rect().center());
  if (stopped()) return stopped_status();

  std::cout << "Holding the talk button and saying \"" << sentence << "\" into the microphone"
            << std::endl;
  QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, centre);
  {
    tools::ChildProcess speaking = pulse.play_into_mic(pulse.folder() / "question.wav");
    wait_with_events([&speaking] { return speaking.poll().has_value(); }, 30s);
  }
  pause_with_events(300ms);
  if (stopped()) return stopped_status();
  std::cout << "Letting go: one voice turn" << std::endl;
  QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, centre);
  pause_with_events(3s);  // the reply plays on meanwhile
  if (stopped()) return stopped_status();

  std::cout << "Chat log:\n"
            << utf8_of(platform::control_get_text(WINDOW_MAIN, CTRL_CHAT_LOG, platform::PROP_TEXT))
            << std::flush;
  const bool saved = window->grab().save(QString::fromStdString(screenshot.string()));
  std::cout << (saved ? "Screenshot: " : "Could not save the screenshot ") << screenshot.string()
            << std::endl;
  return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: lilan-scripted-turn SCREENSHOT.png [\"sentence to speak\"]\n";
    return 2;
  }
  catch_stop_signals();
  const std::filesystem::path screenshot = argv[1];
  const std::string sentence = argc > 2 ? argv[2] : "hello robot how are you";
  QApplication application(argc, argv);
  // Caught here so that what was made before the failure is removed on the way out; a helper
  // program ended by the same stop signal fails its step too.
  try {
    return scripted_turn(screenshot, sentence);
  } catch (const std::exception& error) {
    if (stopped()) return stopped_status();
    std::cerr << error.what() << "\n";
    return 1;
  }
}
