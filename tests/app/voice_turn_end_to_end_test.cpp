// Whole voice turns through the real window, the real recorder and player on a private sound
// server, and the stand-in services: speech goes into the test microphone, the reply comes out
// of the test speaker.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <filesystem>
#include <string>

#include "app/reply_audio_number.h"
#include "app/speech_synthesis.h"
#include "app/window_ids.h"
#include "loaded_main_window.h"
#include "loopback/recorded_request.h"
#include "platform/runtime/controls.h"
#include "platform/runtime/form_runtime.h"
#include "platform/runtime/form_widgets.h"
#include "platform/runtime/form_window.h"
#include "platform/runtime/random.h"
#include "service_test_support.h"
#include "sound/wav_audio.h"
#include "stand_in_services/form_fields.h"
#include "stand_in_services/speech_recogniser.h"
#include "stand_in_services/stand_in_services.h"
#include "stand_in_settings/stand_in_settings.h"
#include "support/audio_samples.h"
#include "support/file_contents.h"
#include "support/gbk.h"
#include "support/platform_config_guard.h"
#include "support/pulse_server.h"
#include "support/wait_until.h"

namespace lilan {
namespace {

using namespace platform;
using namespace std::chrono_literals;
using test::gbk;
using tools::RecordedRequest;

constexpr int kSpeakerRate = 16000;

class VoiceTurnEndToEnd : public testing::Test {
 protected:
  VoiceTurnEndToEnd() : saved_settings_(system_settings()) {
    std::filesystem::create_directory(drive());
    config_.config().drive_d_directory = drive().string();
    tools::use_stand_in_services(services_);
    services_.prepare_recogniser();
    test::make_speech("hello world", pulse_.folder() / "question.wav");
  }
  ~VoiceTurnEndToEnd() override {
    system_settings() = saved_settings_;
    reply_audio_number = 0;
  }

  void SetUp() override {
    random_seed(1);
    reply_audio_number = 0;
    main_window_ = std::make_unique<test::LoadedMainWindow>();
    ASSERT_TRUE(main_window_->exposed());
    window_ = main_window_->window();
  }
  void TearDown() override { main_window_.reset(); }

  std::filesystem::path drive() const { return pulse_.folder() / "drive"; }

  QPoint button_centre() const {
    QWidget* button = control_widget(WINDOW_MAIN, CTRL_TALK_BUTTON);
    return button->mapTo(window_widget(WINDOW_MAIN), button->rect().center());
  }
  void press_button() { QTest::mousePress(window_, Qt::LeftButton, {}, button_centre()); }
  void release_at(QPoint at) { QTest::mouseRelease(window_, Qt::LeftButton, {}, at); }
  // Speaks the question into the microphone while the button is held.
  void hold_and_speak() {
    press_button();
    auto speaking = pulse_.play_into_mic(pulse_.folder() / "question.wav");
    speaking.wait(20s);
    // The capture hands its sound over a period late: 300 ms more (4800 bytes at 8000 Hz,
    // 16 bits) holds the end of the question.
    EXPECT_TRUE(test::wait_until_grown([] { return recorder().captured_bytes(); }, 4800, 10s));
  }

  // The window's own recorder and player, whose progress the turn waits on.
  static const Recorder& recorder() {
    return *loaded_window(WINDOW_MAIN)->find(CTRL_RECORDER)->recorder;
  }
  static const MediaPlayer& player() {
    return *loaded_window(WINDOW_MAIN)->find(CTRL_MEDIA_PLAYER)->player;
  }

  std::vector<RecordedRequest> requests_to(const std::string& path) const {
    std::vector<RecordedRequest> found;
    for (const auto& request : services_.requests()) {
      if (request.path() == path) found.push_back(request);
    }
    return found;
  }

  // What the stand-in recognises in the saved recording, read as the service reads it.
  std::string recognised_in_recording() {
    const std::string bytes = test::read_file(drive() / "识别.mp3");
    const auto audio = tools::read_wav(bytes);
    if (!audio) return "";
    tools::SpeechRecogniser recogniser;
    return recogniser.recognise(tools::upsample_twice(audio->samples));
  }

  static GbkText text_of(std::int32_t control) {
    return control_get_text(WINDOW_MAIN, control, PROP_TEXT);
  }

  test::PulseServer pulse_;
  test::PlatformConfigGuard config_;
  tools::StandInServices services_{tools::random_stand_in_config()};
  std::unique_ptr<test::LoadedMainWindow> main_window_;
  QWindow* window_ = nullptr;

 private:
  SystemSettings saved_settings_;
};

TEST_F(VoiceTurnEndToEnd, SpeechInTheMicrophoneComesBackAsTheSpokenAnswer) {
  test::write_file(drive() / "0.mp3", "an earlier run's reply");
  hold_and_speak();
  auto speaker = pulse_.record_speaker(pulse_.folder() / "speaker.raw", kSpeakerRate);
  release_at(button_centre());

  // The recording: the speech behind a 44-byte header, mono 8000 Hz 16 bits.
  const std::string recording = test::read_file(drive() / "识别.mp3");
  ASSERT_GT(recording.size(), 44u + 8000u);
  const auto wav = tools::read_wav(recording);
  ASSERT_TRUE(wav.has_value());
  EXPECT_EQ(wav->sample_rate, 8000);
  EXPECT_GT(test::loudness(wav->samples), 100.0);

  // Two tokens, one recognition of that recording.
  EXPECT_EQ(requests_to("/oauth/2.0/token").size(), 2u);
  const auto recognition = requests_to("//server_api");
  ASSERT_EQ(recognition.size(), 1u);
  EXPECT_EQ(recognition[0].target,
            "//server_api?lan=zh&cuid=xxx&token=" + services_.config().access_token);
  EXPECT_EQ(recognition[0].header("Content-Type"),
            "audio/wav;rate=8000;Content-length=" + std::to_string(recording.size()));
  EXPECT_EQ(recognition[0].body, recording);

  // The sentence typed, asked and logged.
  const std::string sentence = recognised_in_recording();
  EXPECT_FALSE(sentence.empty());
  EXPECT_EQ(text_of(CTRL_TYPING_LABEL), sentence);
  const auto chat = requests_to("/api.php");
  ASSERT_EQ(chat.size(), 1u);
  const auto question = tools::parse_form(tools::query_of(chat[0].target));
  ASSERT_TRUE(question.has_value());
  EXPECT_EQ(tools::form_value(*question, "question"), sentence);
  EXPECT_THAT(chat[0].target, testing::Not(testing::HasSubstr(" ")));

  // The answer synthesised with the nine keys, its text encoded byte by byte.
  const auto synthesis = requests_to("/text2audio");
  ASSERT_EQ(synthesis.size(), 1u);
  const auto form = tools::parse_form(synthesis[0].body);
  ASSERT_TRUE(form.has_value());
  std::vector<std::string> keys;
  for (const auto& [key, value] : *form) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"tex", "lan", "tok", "ctp", "cuid", "spd", "pit", "vol",
                                            "per"}));
  EXPECT_THAT(synthesis[0].body, testing::StartsWith("tex=%"));
  EXPECT_THAT(synthesis[0].body, testing::HasSubstr("&spd=5&pit=5&vol=9&per=3"));
  const std::string answer = *tools::form_value(*form, "tex");

  // The previous reply file went; the new one holds the MP3 the speaker then played.
  EXPECT_FALSE(std::filesystem::exists(drive() / "0.mp3"));
  EXPECT_EQ(reply_audio_number, 1041);
  test::convert_sound(drive() / "1041.mp3", pulse_.folder() / "reply.wav", kSpeakerRate);
  const test::Samples reply = test::trimmed(test::read_wav_samples(pulse_.folder() / "reply.wav"));
  ASSERT_GT(reply.size(), static_cast<std::size_t>(kSpeakerRate / 4));
  // The reply plays on after the turn, however late a loaded machine starts it or holds it up;
  // the speaker's recording takes its sound in a little late, and 200 ms more of it (16 bits)
  // holds the end.
  EXPECT_TRUE(test::wait_until([] { return !player().playing(); }, 60s));
  EXPECT_TRUE(test::wait_until_grown(
      [this] { return std::filesystem::file_size(pulse_.folder() / "speaker.raw"); },
      kSpeakerRate * 2 / 5, 10s));
  speaker.stop();
  const test::Samples heard = test::read_raw_samples(pulse_.folder() / "speaker.raw");
  EXPECT_GT(test::piecewise_correlation(reply, heard, 5), 0.6);

  // The window back at rest with the two log lines.
  EXPECT_EQ(text_of(CTRL_CHAT_LOG),
            gbk("我:" + sentence + "\r\n阿砾:" + answer.substr(1) + "\r\n"));
  EXPECT_EQ(text_of(CTRL_TALK_BUTTON), gbk("按住识别"));
  EXPECT_FALSE(
      std::get<bool>(control_get_property(WINDOW_MAIN, CTRL_LISTENING_PICTURE, PROP_VISIBLE)));

  // A second turn deletes the first reply file and writes the next number's.
  hold_and_speak();
  release_at(button_centre());
  EXPECT_FALSE(std::filesystem::exists(drive() / "1041.mp3"));
  EXPECT_TRUE(std::filesystem::exists(drive() / "1449.mp3"));
  EXPECT_EQ(requests_to("/oauth/2.0/token").size(), 4u);
}

TEST_F(VoiceTurnEndToEnd, AReleaseAwayFromTheButtonRunsNoTurnAndTheNextHoldStartsAfresh) {
  hold_and_speak();
  release_at({5, 5});
  EXPECT_TRUE(services_.requests().empty());
  EXPECT_EQ(text_of(CTRL_TALK_BUTTON), gbk("正在听音"));

  // The next hold is silent: only its own audio is saved.
  press_button();
  // Half a second of silence (8000 Hz, 16 bits).
  ASSERT_TRUE(test::wait_until([] { return recorder().captured_bytes() >= 8000; }, 10s));
  release_at(button_centre());
  const auto wav = tools::read_wav(test::read_file(drive() / "识别.mp3"));
  ASSERT_TRUE(wav.has_value());
  EXPECT_LT(test::loudness(wav->samples), 50.0);
  EXPECT_EQ(requests_to("//server_api").size(), 1u);
  EXPECT_EQ(text_of(CTRL_TALK_BUTTON), gbk("按住识别"));
}

// The turn always passes 5, 5, 9 and 3, so the refusals and error replies are asked for directly.
TEST_F(VoiceTurnEndToEnd, SynthesisAnswersThatAreNotAudio) {
  const GbkText token = services_.config().access_token;
  const auto bytes = [](const ByteSet& b) { return std::string(b.begin(), b.end()); };
  EXPECT_EQ(bytes(synthesise_speech(token, "x", 10)), std::string("\xF9\x01\0\0", 4));
  EXPECT_EQ(bytes(synthesise_speech(token, GbkText(1025, 'a'))), std::string("\xF8\x01\0\0", 4));
  EXPECT_TRUE(requests_to("/text2audio").empty());

  EXPECT_EQ(bytes(synthesise_speech("not-the-token", "x")), "502");
  tools::StandInConfig config = services_.config();
  config.synthesis_error = 501;
  services_.set_config(config);
  EXPECT_EQ(bytes(synthesise_speech(token, "x")), "501");
  config.synthesis_error_number_first = true;
  services_.set_config(config);
  EXPECT_EQ(bytes(synthesise_speech(token, "x")), "");
  EXPECT_EQ(requests_to("/text2audio").size(), 3u);
}

}  // namespace
}  // namespace lilan
