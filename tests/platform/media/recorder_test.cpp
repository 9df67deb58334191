/*
 * Checks Recorder end to end against a private sound server. It captures what is played into the
 * microphone and saves a 44-byte PCM WAV header followed by the captured bytes under a path on
 * drive D. The tests pin the header field by field, the formats set_format accepts, and how
 * restarts and failed starts treat earlier audio. They also cover saves that fail without touching
 * an existing file, and the cap on captured bytes.
 */
#include "platform/media/recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "support/audio_samples.h"
#include "support/file_contents.h"
#include "support/file_size_limit.h"
#include "support/gbk.h"
#include "support/platform_config_guard.h"
#include "support/pulse_server.h"
#include "support/wait_until.h"

namespace lilan::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Writes the low size bytes of value, least significant first; le(16036, 4) gives the bytes 0xA4
// 0x3E 0x00 0x00.
std::string le(std::uint32_t value, int size) {
  std::string out;
  for (int i = 0; i < size; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
  return out;
}

// The 44-byte header as the recorder must write it, spelled out field by field.
std::string expected_header(int channels, int rate, int bits, std::uint32_t data_bytes) {
  // Bytes per frame are one sample for each channel; for example, 2 channels of 16 bits make 4, so
  // 22050 Hz gives a byte rate of 88200.
  const int frame = channels * bits / 8;
  // The RIFF size counts the 36 bytes from WAVE up to and including the data size field, plus the
  // data.
  return "RIFF" + le(36 + data_bytes, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(channels, 2) +
         le(rate, 4) + le(rate * frame, 4) + le(frame, 2) + le(bits, 2) + "data" +
         le(data_bytes, 4);
}

class RecorderTest : public ::testing::Test {
 protected:
  RecorderTest() {
    std::filesystem::create_directory(drive());
    guard_.config().drive_d_directory = drive().string();
  }

  std::filesystem::path drive() const { return server_.folder() / "drive"; }
  std::filesystem::path recording_file() const { return drive() / "识别.mp3"; }
  // The file is named .mp3 but holds WAV. This is the GBK text the recorder takes, while
  // recording_file names the same file through std::filesystem.
  const GbkText recording_path = test::gbk("D:\\识别.mp3");

  // Speech made now, played at its own rate; the reference is the same speech at 8 kHz.
  std::filesystem::path speech(const std::string& text) {
    const auto wav = server_.folder() / "speech.wav";
    test::make_speech(text, wav);
    test::convert_sound(wav, server_.folder() / "speech-8k.wav", 8000);
    reference_ = test::read_wav_samples(server_.folder() / "speech-8k.wav");
    return wav;
  }

  void play_into_mic(const std::filesystem::path& wav) {
    auto player = server_.play_into_mic(wav);
    ASSERT_EQ(player.wait(20s), 0);
  }

  test::PulseServer server_;
  test::PlatformConfigGuard guard_;
  test::Samples reference_;
};

TEST_F(RecorderTest, RecordingHoldsTheSpeechPlayedIntoTheMicrophone) {
  const auto wav = speech("Press and hold the button, speak, and then let go.");
  Recorder recorder;
  // 8000 Hz mono 16-bit is 16000 bytes a second, the divisor used in the duration check below.
  ASSERT_TRUE(recorder.set_format(1, 8000, 16));
  const auto started = Clock::now();
  ASSERT_TRUE(recorder.start());
  play_into_mic(wav);
  // The capture hands its sound over a period late: 300 ms more (4800 bytes at 8000 Hz, 16 bits)
  // holds the end of the speech.
  ASSERT_TRUE(test::wait_until_grown([&] { return recorder.captured_bytes(); }, 4800, 10s));
  ASSERT_TRUE(recorder.stop());
  // Taken after stop, so the elapsed time spans the whole capture; the data length must match it
  // within 10 %.
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  ASSERT_TRUE(recorder.save_wav(recording_path, true));

  const std::string file = test::read_file(recording_file());
  ASSERT_GE(file.size(), 44U);
  const auto data_bytes = static_cast<std::uint32_t>(file.size() - 44);
  EXPECT_EQ(file.substr(0, 44), expected_header(1, 8000, 16, data_bytes));
  EXPECT_NEAR(data_bytes / 16000.0, seconds, seconds * 0.1);
  EXPECT_GE(test::piecewise_correlation(test::trimmed(reference_),
                                        test::read_wav_samples(recording_file()), 5),
            0.8);
}

TEST_F(RecorderTest, StartWhileRecordingDropsTheEarlierAudio) {
  const auto wav = speech("This sentence must not be kept.");
  Recorder recorder;
  ASSERT_TRUE(recorder.start());
  play_into_mic(wav);
  // Restarting while recording discards everything captured so far, including the sentence just
  // played.
  ASSERT_TRUE(recorder.start());
  // Half a second of the new recording.
  ASSERT_TRUE(test::wait_until([&] { return recorder.captured_bytes() >= 8000; }, 10s));
  recorder.stop();
  ASSERT_TRUE(recorder.save_wav(recording_path, true));
  const auto samples = test::read_wav_samples(recording_file());
  // 4000 16-bit samples are the 8000 bytes waited for; the margin allows for capture that ran on
  // before stop.
  EXPECT_NEAR(static_cast<double>(samples.size()), 4000, 800);
  // Playback had finished before the restart, so the new half second holds near silence, whereas
  // the dropped sentence would be loud.
  EXPECT_LT(test::loudness(samples), 50);
}

TEST_F(RecorderTest, FailedStartKeepsAndSavesThePreviousAudio) {
  const auto wav = speech("Keep this one.");
  Recorder recorder;
  ASSERT_TRUE(recorder.start());
  play_into_mic(wav);
  recorder.stop();
  ASSERT_TRUE(recorder.save_wav(recording_path, true));
  const std::string first = test::read_file(recording_file());

  guard_.config().audio_input_device = "no-such-device";
  // A start that fails leaves the earlier recording in place, so the file saved afterwards is byte
  // for byte the first one.
  EXPECT_FALSE(recorder.start());
  ASSERT_TRUE(recorder.save_wav(recording_path, true));
  EXPECT_EQ(test::read_file(recording_file()), first);
  EXPECT_GE(test::piecewise_correlation(test::trimmed(reference_),
                                        test::read_wav_samples(recording_file()), 5),
            0.8);
}

TEST_F(RecorderTest, RecorderThatNeverCapturedSavesAHeaderInTheFormatLastSet) {
  struct Case {
    std::optional<std::array<int, 3>> format;
    std::array<int, 3> written;
  };
  const Case cases[] = {
      {std::nullopt, {1, 8000, 16}},
      {std::array{2, 44100, 8}, {2, 44100, 8}},
      {std::array{1, 11025, 16}, {1, 11025, 16}},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    if (c.format) {
      ASSERT_TRUE(recorder.set_format((*c.format)[0], (*c.format)[1], (*c.format)[2]));
    }
    ASSERT_TRUE(recorder.save_wav(recording_path, true));
    EXPECT_EQ(test::read_file(recording_file()),
              expected_header(c.written[0], c.written[1], c.written[2], 0));
  }
  // A device that cannot open is not a capture: the header still follows the format set.
  guard_.config().audio_input_device = "no-such-device";
  Recorder recorder;
  EXPECT_FALSE(recorder.start());
  ASSERT_TRUE(recorder.set_format(2, 22050, 16));
  ASSERT_TRUE(recorder.save_wav(recording_path, true));
  EXPECT_EQ(test::read_file(recording_file()), expected_header(2, 22050, 16, 0));
}

TEST_F(RecorderTest, SetFormatAcceptsOnlyTheListedFormats) {
  Recorder recorder;
  for (const int channels : {1, 2}) {
    for (const int rate : {8000, 11025, 22050, 44100}) {
      for (const int bits : {8, 16}) EXPECT_TRUE(recorder.set_format(channels, rate, bits));
    }
  }
  // Refused: channel counts other than 1 or 2, rates outside the four listed, and bit depths other
  // than 8 or 16, negative values included.
  const std::array<int, 3> refused[] = {{0, 8000, 16},  {3, 8000, 16},  {1, 16000, 16},
                                        {1, 48000, 16}, {1, 8000, 24},  {1, 8000, 0},
                                        {-1, 8000, 16}, {1, -8000, 16}, {1, 8000, 32}};
  for (const auto& f : refused) {
    EXPECT_FALSE(recorder.set_format(f[0], f[1], f[2])) << f[0] << " " << f[1] << " " << f[2];
  }
  // A refused format leaves the one set before.
  ASSERT_TRUE(recorder.save_wav(recording_path, true));
  // The last format the loop accepted was 2 channels, 44100 Hz, 16 bits, so the refusals that
  // followed changed nothing.
  EXPECT_EQ(test::read_file(recording_file()), expected_header(2, 44100, 16, 0));
}

TEST_F(RecorderTest, RecordsEveryAcceptedShapeOfSample) {
  for (const auto& f : {std::array{2, 22050, 8}, std::array{1, 44100, 16}}) {
    Recorder recorder;
    ASSERT_TRUE(recorder.set_format(f[0], f[1], f[2]));
    ASSERT_TRUE(recorder.start());
    // 300 ms of capture; the data length must come to 0.3 s at this format, within 0.1 s.
    std::this_thread::sleep_for(300ms);
    recorder.stop();
    ASSERT_TRUE(recorder.save_wav(recording_path, true));
    const std::string file = test::read_file(recording_file());
    const auto data_bytes = static_cast<std::uint32_t>(file.size() - 44);
    EXPECT_EQ(file.substr(0, 44), expected_header(f[0], f[1], f[2], data_bytes));
    const double bytes_per_second = f[0] * f[1] * f[2] / 8.0;
    EXPECT_NEAR(data_bytes / bytes_per_second, 0.3, 0.1) << f[1];
    // Silence in 8-bit WAV is the unsigned middle value.
    if (f[2] == 8 && data_bytes > 0) {
      // Byte 100 lies 56 bytes past the 44-byte header, while nothing is played into the
      // microphone.
      EXPECT_NEAR(static_cast<unsigned char>(file[100]), 128, 2);
    }
  }
}

TEST_F(RecorderTest, FailedSaveGivesFalseAndLeavesTheExistingFileWhole) {
  std::ofstream(recording_file()) << "previous recording";
  Recorder recorder;
  ASSERT_TRUE(recorder.start());
  // More than 8000 bytes makes the WAV larger than the 4096-byte file size limit below.
  ASSERT_TRUE(test::wait_until([&] { return recorder.captured_bytes() > 8000; }, 5s));
  recorder.stop();
  {
    test::FileSizeLimit limit(4096);
    // Writing stops at 4096 bytes, so the save fails, and the previous file must survive it.
    EXPECT_FALSE(recorder.save_wav(recording_path, true));
  }
  // Only drive D is mapped here; a C: path and a folder that does not exist both fail.
  EXPECT_FALSE(recorder.save_wav("C:\\x.wav", true));
  EXPECT_FALSE(recorder.save_wav("D:\\no such folder\\x.wav", true));
  EXPECT_EQ(test::read_file(recording_file()), "previous recording");
}

TEST_F(RecorderTest, SaveWithoutOverwriteKeepsAnExistingFile) {
  std::ofstream(recording_file()) << "previous recording";
  Recorder recorder;
  // Without overwrite, an existing file is kept and the call still reports true; a new name is
  // written with the default format's empty header.
  EXPECT_TRUE(recorder.save_wav(recording_path, false));
  EXPECT_EQ(test::read_file(recording_file()), "previous recording");
  EXPECT_TRUE(recorder.save_wav(test::gbk("D:\\新.wav"), false));
  EXPECT_EQ(test::read_file(drive() / "新.wav"), expected_header(1, 8000, 16, 0));
}

TEST_F(RecorderTest, CaptureStopsAddingAudioAtTheWavLimitAndRunsOn) {
  // The real limit is just under 4 GiB; a smaller one shows the same cut in a second.
  Recorder recorder(8001);
  ASSERT_TRUE(recorder.start());
  ASSERT_TRUE(test::wait_until([&] { return recorder.captured_bytes() == 8000; }, 5s));
  // Capture goes on for another 300 ms, and the count must not grow past the cap.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(recorder.captured_bytes(), 8000U);
  // Saved while the capture still runs; the file holds exactly the capped 8000 bytes.
  ASSERT_TRUE(recorder.save_wav(recording_path, true));
  recorder.stop();
  const std::string file = test::read_file(recording_file());
  EXPECT_EQ(file.size(), 44U + 8000U);
  EXPECT_EQ(file.substr(0, 44), expected_header(1, 8000, 16, 8000));
  // A new start begins a new recording under the same limit.
  ASSERT_TRUE(recorder.start());
  ASSERT_TRUE(test::wait_until([&] { return recorder.captured_bytes() > 0; }, 5s));
  EXPECT_LE(recorder.captured_bytes(), 8000U);
}

}  // namespace
}  // namespace lilan::platform
