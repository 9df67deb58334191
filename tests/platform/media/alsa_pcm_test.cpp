/*
 * Checks what the audio components print to standard error when the configured ALSA device cannot
 * be opened. A failure is reported once per setting and device name, the recorder and dictation
 * share one input report, and repeated tries stay silent. Devices that open print nothing. Each
 * test runs against its own sound server, with drive D mapped to a folder inside it that holds a
 * short WAV file to play.
 */
#include "platform/media/alsa_pcm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "platform/media/dictation_control.h"
#include "platform/media/media_player.h"
#include "platform/media/recorder.h"
#include "support/platform_config_guard.h"
#include "support/pulse_server.h"
#include "support/wait_until.h"

namespace lilan::platform {
namespace {

using namespace std::chrono_literals;

// What standard error received while the action ran, ALSA's own writes included.
template <typename Action>
std::string stderr_of(Action action) {
  ::testing::internal::CaptureStderr();
  action();
  return ::testing::internal::GetCapturedStderr();
}

// The recorder, the player and dictation against devices that open and devices that do not,
// with the private sound server behind ALSA's default device.
class AudioDeviceTest : public ::testing::Test {
 protected:
  AudioDeviceTest() {
    std::filesystem::create_directory(drive());
    guard_.config().drive_d_directory = drive().string();
    // A fifth of a second of silence.
    const PcmFormat format{1, 8000, 16};
    // 3200 zero bytes are 1600 mono 16-bit samples, which is 0.2 s at 8000 Hz, matching the format
    // passed to wav_header.
    const std::string samples(3200, '\0');
    const auto header = wav_header(format, static_cast<std::uint32_t>(samples.size()));
    std::ofstream(drive() / "answer.wav", std::ios::binary)
        << std::string(header.begin(), header.end()) << samples;
  }

  std::filesystem::path drive() const { return server_.folder() / "drive"; }

  // Declared before guard_, so it is built first; the constructor reads its folder through
  // drive().
  test::PulseServer server_;
  test::PlatformConfigGuard guard_;
};

TEST_F(AudioDeviceTest, InputDeviceThatCannotOpenIsNamedOnceWhateverTriesIt) {
  guard_.config().audio_input_device = "nosuchdevice";

  const std::string output = stderr_of([] {
    DictationControl dictation;
    EXPECT_FALSE(dictation.start(1, 1, [](GbkText) {}));
    EXPECT_FALSE(dictation.start(1, 1, [](GbkText) {}));
    EXPECT_FALSE(dictation.listening());
    Recorder recorder;
    EXPECT_FALSE(recorder.start());
    EXPECT_FALSE(recorder.start());
  });

  // One line, although dictation and the recorder each failed twice.
  EXPECT_EQ(output, "audio_input_device \"nosuchdevice\" cannot be opened (no such device)\n");
}

TEST_F(AudioDeviceTest, OutputDeviceThatCannotOpenIsNamedOnce) {
  guard_.config().audio_output_device = "nosuchdevice";
  MediaPlayer player;
  ASSERT_TRUE(player.open("D:\\answer.wav"));

  const std::string output = stderr_of([&] {
    EXPECT_FALSE(player.play(-1));
    EXPECT_FALSE(player.play(0));
    EXPECT_FALSE(player.playing());
  });

  EXPECT_EQ(output, "audio_output_device \"nosuchdevice\" cannot be opened (no such device)\n");
}

TEST_F(AudioDeviceTest, EachSettingAndDeviceNameGetsItsOwnLine) {
  const std::string output = stderr_of([&] {
    Recorder recorder;
    MediaPlayer player;
    // An ASSERT inside the lambda only returns from the lambda, so a failed open skips the rest of
    // the action without ending the test at once.
    ASSERT_TRUE(player.open("D:\\answer.wav"));
    // The third round repeats the first name and adds no lines, so a name already reported stays
    // remembered after another name has been tried.
    for (const char* name : {"nosuchdevice", "otherdevice", "nosuchdevice"}) {
      guard_.config().audio_input_device = name;
      guard_.config().audio_output_device = name;
      EXPECT_FALSE(recorder.start()) << name;
      EXPECT_FALSE(player.play(-1)) << name;
    }
  });

  EXPECT_EQ(output,
            "audio_input_device \"nosuchdevice\" cannot be opened (no such device)\n"
            "audio_output_device \"nosuchdevice\" cannot be opened (no such device)\n"
            "audio_input_device \"otherdevice\" cannot be opened (no such device)\n"
            "audio_output_device \"otherdevice\" cannot be opened (no such device)\n");
}

TEST_F(AudioDeviceTest, DevicesThatOpenPrintNothing) {
  const std::string output = stderr_of([] {
    Recorder recorder;
    EXPECT_TRUE(recorder.start());
    EXPECT_TRUE(recorder.stop());
    MediaPlayer player;
    ASSERT_TRUE(player.open("D:\\answer.wav"));
    EXPECT_TRUE(player.play(-1));
    // Waits for playback to end so that the output device's whole run happens inside the capture.
    EXPECT_TRUE(test::wait_until([&] { return !player.playing(); }, 15s));
  });

  EXPECT_EQ(output, "");
}

}  // namespace
}  // namespace lilan::platform
