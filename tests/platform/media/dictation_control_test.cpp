/*
 * Drives DictationControl against a private sound server. Real speech is played into the
 * microphone while a Recorder captures the same input, and the phrases raised on the dictation
 * thread are collected and checked. Other tests pin down which language and engine numbers start
 * recognition, that a second start fails until stop, and that an input device that cannot open
 * refuses the start.
 */
#include "platform/media/dictation_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "platform/media/recorder.h"
#include "support/audio_samples.h"
#include "support/gbk.h"
#include "support/platform_config_guard.h"
#include "support/pulse_server.h"
#include "support/wait_until.h"

namespace lilan::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Collects the phrases that arrive on the dictation thread.
class Phrases {
 public:
  // The handler runs on the dictation thread while the test reads through get, so both sides take
  // the mutex. The returned handler holds this and must not outlive the Phrases object.
  DictationControl::PhraseHandler handler() {
    return [this](GbkText phrase) {
      const std::lock_guard lock(mutex_);
      phrases_.push_back(std::move(phrase));
    };
  }
  // Returns a copy, so the caller can iterate while more phrases arrive.
  std::vector<GbkText> get() const {
    const std::lock_guard lock(mutex_);
    return phrases_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<GbkText> phrases_;
};

class DictationTest : public ::testing::Test {
 protected:
  DictationTest() {
    std::filesystem::create_directory(server_.folder() / "drive");
    guard_.config().drive_d_directory = (server_.folder() / "drive").string();
  }

  test::PulseServer server_;
  test::PlatformConfigGuard guard_;
};

TEST_F(DictationTest, RaisesPhrasesForSpeechWhileTheRecorderRecordsIt) {
  const auto speech = server_.folder() / "speech.wav";
  // Short sentences apart: each pause ends an utterance, so phrases come while the rest plays.
  test::make_speech(
      "Good morning.<break time='1s'/>What time is it?<break time='1s'/>Play some music.", speech);
  // The 8 kHz copy is the reference later compared with the recording, which the recorder makes at
  // its default 8000 Hz.
  test::convert_sound(speech, server_.folder() / "speech-8k.wav", 8000);

  Phrases phrases;
  DictationControl dictation;
  ASSERT_TRUE(dictation.start(1, 1, phrases.handler()));
  // Loading the model takes a while on a busy machine; listening starts after it.
  ASSERT_TRUE(test::wait_until([&] { return dictation.listening(); }, 60s));

  Recorder recorder;
  ASSERT_TRUE(recorder.start());
  const auto played = Clock::now();
  auto player = server_.play_into_mic(speech);
  ASSERT_EQ(player.wait(20s), 0);
  // The capture hands its sound over a period late: 300 ms more (4800 bytes at 8000 Hz, 16 bits)
  // holds the end of the speech.
  ASSERT_TRUE(test::wait_until_grown([&] { return recorder.captured_bytes(); }, 4800, 10s));
  recorder.stop();

  EXPECT_TRUE(
      test::wait_until([&] { return !phrases.get().empty(); }, played + 10s - Clock::now()));
  for (const auto& phrase : phrases.get()) {
    EXPECT_FALSE(phrase.empty());
    EXPECT_EQ(phrase.find('\0'), std::string::npos);
  }
  dictation.stop();

  // Saved as WAV despite the .mp3 name; the file is read back as WAV below.
  ASSERT_TRUE(recorder.save_wav(test::gbk("D:\\识别.mp3"), true));
  const auto reference = test::trimmed(test::read_wav_samples(server_.folder() / "speech-8k.wav"));
  const auto recording = test::read_wav_samples(server_.folder() / "drive" / "识别.mp3");
  // The recording made while dictation listened must still hold the speech, so both captures ran
  // side by side.
  EXPECT_GE(test::piecewise_correlation(reference, recording, 5), 0.8);
}

TEST_F(DictationTest, StartsOnlyTheEnglishRecogniserOnAKnownEngine) {
  struct Case {
    std::int32_t language;
    std::int32_t engine;
    bool starts;
  };
  const Case cases[] = {
      {1, 1, true},  {1, 2, true},  {2, 1, false}, {2, 2, false},
      {0, 1, false}, {3, 1, false}, {1, 0, false}, {1, 3, false},
  };
  // Each case uses a fresh DictationControl, so a start that succeeded cannot make the next case
  // fail as a second start.
  for (const auto& c : cases) {
    Phrases phrases;
    DictationControl dictation;
    EXPECT_EQ(dictation.start(c.language, c.engine, phrases.handler()), c.starts)
        << c.language << " " << c.engine;
  }
}

TEST_F(DictationTest, SecondStartWhileRunningGivesFalse) {
  Phrases phrases;
  DictationControl dictation;
  ASSERT_TRUE(dictation.start(1, 1, phrases.handler()));
  EXPECT_FALSE(dictation.start(1, 1, phrases.handler()));
  // A different engine does not help: any start while running fails.
  EXPECT_FALSE(dictation.start(1, 2, phrases.handler()));
  dictation.stop();
  EXPECT_TRUE(dictation.start(1, 2, phrases.handler()));
}

TEST_F(DictationTest, NoInputDeviceGivesFalse) {
  guard_.config().audio_input_device = "no-such-device";
  Phrases phrases;
  DictationControl dictation;
  EXPECT_FALSE(dictation.start(1, 1, phrases.handler()));
  EXPECT_FALSE(dictation.listening());
}

}  // namespace
}  // namespace lilan::platform
