// One scripted voice turn, the demo for a machine without a desktop: the real window on the X
// server it is given (Xvfb), a private sound server whose microphone hears a sentence spoken
// by espeak-ng, and the local stand-in services. Prints the chat log and saves a screenshot.
//
// Usage: lilan-scripted-turn SCREENSHOT.png ["English sentence to speak"]
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "app/settings.h"
#include "app/startup.h"
#include "app/window_ids.h"
#include "platform/config.h"
#include "platform/runtime/controls.h"
#include "platform/runtime/form_widgets.h"
#include "platform/win32/encoding_convert.h"
#include "stand_in_services/stand_in_services.h"
#include "stand_in_settings/stand_in_settings.h"
#include "support/audio_samples.h"
#include "support/pulse_server.h"

namespace {

using namespace lilan;
using namespace std::chrono_literals;

std::string utf8_of(const GbkText& text) {
  const ByteSet bytes =
      platform::encoding_convert(ByteSet(text.begin(), text.end()), "GBK", "UTF-8");
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: lilan-scripted-turn SCREENSHOT.png [\"sentence to speak\"]\n";
    return 2;
  }
  const std::filesystem::path screenshot = argv[1];
  const std::string sentence = argc > 2 ? argv[2] : "hello robot how are you";
  QApplication application(argc, argv);

  test::PulseServer pulse;  // points ALSA's default device at its "mic" and "speaker"
  tools::StandInServices services(tools::random_stand_in_config(), [](const std::string& line) {
    std::cout << "  stand-in service answered: " << line << std::endl;
  });
  services.prepare_recogniser();
  tools::use_stand_in_services(services);
  const std::filesystem::path drive = pulse.folder() / "drive";
  std::filesystem::create_directory(drive);
  platform::platform_config().drive_d_directory = drive.string();
  test::make_speech(sentence, pulse.folder() / "question.wav");

  load_main_window();
  QWidget* window = platform::window_widget(WINDOW_MAIN);
  if (!QTest::qWaitForWindowExposed(window)) {
    std::cerr << "the window was not shown\n";
    return 1;
  }
  QWidget* button = platform::control_widget(WINDOW_MAIN, CTRL_TALK_BUTTON);
  const QPoint centre = button->mapTo(window, button->rect().center());

  std::cout << "Holding the talk button and saying \"" << sentence << "\" into the microphone"
            << std::endl;
  QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, centre);
  pulse.play_into_mic(pulse.folder() / "question.wav").wait(30s);
  QTest::qWait(300);
  std::cout << "Letting go: one voice turn" << std::endl;
  QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, centre);
  QTest::qWait(3000);  // the reply plays on meanwhile

  std::cout << "Chat log:\n"
            << utf8_of(platform::control_get_text(WINDOW_MAIN, CTRL_CHAT_LOG, platform::PROP_TEXT))
            << std::flush;
  const bool saved = window->grab().save(QString::fromStdString(screenshot.string()));
  std::cout << (saved ? "Screenshot: " : "Could not save the screenshot ") << screenshot.string()
            << std::endl;
  unload_main_window();
  return saved ? 0 : 1;
}
