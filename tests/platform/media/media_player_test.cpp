/*
 * Plays MP3 and WAV files through MediaPlayer into a private sound server's speaker and compares
 * what the speaker recorded with a reference. The fixture speaks one sentence, converts it to MP3
 * and WAV at 24 kHz on drive D, and decodes the MP3 with libmpg123 to make the reference. Other
 * tests cover stop rewinding to the start, files that are not playable audio, paths outside drive
 * D, and changes to the file on disk while it plays.
 */
#include "platform/media/media_player.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <mpg123.h>

#include <chrono>
#include <fstream>
#include <memory>

#include "platform/c_handle.h"
#include "platform/files.h"
#include "support/audio_samples.h"
#include "support/platform_config_guard.h"
#include "support/pulse_server.h"
#include "support/wait_until.h"

namespace lilan::platform {
namespace {

using namespace std::chrono_literals;

// One rate for the converted files, the reference decoding and the speaker recording alike, so
// their sample counts line up.
constexpr int kRate = 24000;

void close_and_delete(mpg123_handle* handle) {
  mpg123_close(handle);
  mpg123_delete(handle);
}

// libmpg123's own decoding of the whole file, mono 16-bit, as the reference for what the
// speaker must have received.
test::Samples decode_mp3(const std::filesystem::path& file) {
  const CHandle<&close_and_delete> handle(mpg123_new(nullptr, nullptr));
  // Clearing all output formats and then allowing only this one makes it the sole format libmpg123
  // may deliver, matching the speaker recording.
  mpg123_format_none(handle.get());
  mpg123_format(handle.get(), kRate, MPG123_MONO, MPG123_ENC_SIGNED_16);
  // A file that fails to open gives no samples, and the size check in the test then fails instead
  // of comparing against nothing.
  if (mpg123_open(handle.get(), file.c_str()) != MPG123_OK) return {};
  test::Samples samples;
  std::int16_t buffer[4096];
  for (;;) {
    std::size_t done = 0;
    // done counts bytes, so half of it is the number of 16-bit samples. Samples from the last read
    // are kept before the loop looks at the result.
    const int result = mpg123_read(handle.get(), buffer, sizeof buffer, &done);
    samples.insert(samples.end(), buffer, buffer + done / 2);
    // Only MPG123_OK and MPG123_NEW_FORMAT go on; MPG123_DONE at the end of the file, or any
    // error, ends the loop.
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
  }
  return samples;
}

class MediaPlayerTest : public ::testing::Test {
 protected:
  MediaPlayerTest() {
    std::filesystem::create_directory(drive());
    guard_.config().drive_d_directory = drive().string();
    const auto speech = server_.folder() / "speech.wav";
    test::make_speech("Here is the answer you asked for.", speech);
    test::convert_sound(speech, drive() / "1041.mp3", kRate);
    test::convert_sound(speech, drive() / "answer.wav", kRate);
    reference_ = decode_mp3(drive() / "1041.mp3");
  }

  std::filesystem::path drive() const { return server_.folder() / "drive"; }
  std::filesystem::path speaker_file() const { return server_.folder() / "speaker.raw"; }

  // Plays to the end while the speaker is recorded; what the speaker received.
  test::Samples play_and_record(MediaPlayer& player) {
    auto recording = server_.record_speaker(speaker_file(), kRate);
    EXPECT_TRUE(player.play(-1));
    // play returns at once, long before the file has been played.
    EXPECT_TRUE(player.playing());
    EXPECT_TRUE(test::wait_until([&] { return !player.playing(); }, 15s));
    // The speaker's recording takes its sound in a little late: 200 ms more of it (16 bits)
    // holds the end of the playback.
    EXPECT_TRUE(test::wait_until_grown(
        [this] { return std::filesystem::file_size(speaker_file()); }, kRate * 2 / 5, 10s));
    recording.stop();
    return test::read_raw_samples(speaker_file());
  }

  test::PulseServer server_;
  test::PlatformConfigGuard guard_;
  test::Samples reference_;
};

TEST_F(MediaPlayerTest, SpeakerReceivesTheDecodedFile) {
  struct Case {
    const char* path;
    test::Samples reference;
  };
  const Case cases[] = {{"D:\\1041.mp3", reference_},
                        {"D:\\answer.wav", test::read_wav_samples(drive() / "answer.wav")}};
  for (const auto& c : cases) {
    ASSERT_GT(c.reference.size(), static_cast<std::size_t>(kRate)) << c.path;
    MediaPlayer player;
    ASSERT_TRUE(player.open(c.path)) << c.path;
    EXPECT_GE(test::piecewise_correlation(test::trimmed(c.reference), play_and_record(player), 5),
              0.8)
        << c.path;
  }
}

TEST_F(MediaPlayerTest, StopRewindsSoTheNextPlayStartsFromTheBeginning) {
  MediaPlayer player;
  ASSERT_TRUE(player.open("D:\\1041.mp3"));
  ASSERT_TRUE(player.play(-1));
  // More than kRate frames means over a second has played, so a stop that did not rewind would
  // resume well past the opening words.
  ASSERT_TRUE(test::wait_until([&] { return player.frames_played() > kRate; }, 10s));
  ASSERT_TRUE(player.stop());
  EXPECT_FALSE(player.playing());
  // The opening words are in the second playback only if it started from the beginning.
  const test::Samples sound = test::trimmed(reference_);
  const test::Samples opening(sound.begin(), sound.begin() + kRate * 7 / 10);
  EXPECT_GE(test::piecewise_correlation(opening, play_and_record(player), 5), 0.8);
}

TEST_F(MediaPlayerTest, FileThatIsNotAudioFailsToOpenAndPlaysNothing) {
  std::ofstream(drive() / "text.mp3") << "{\"err_no\":500,\"err_msg\":\"notsupport.\"}";
  std::ofstream(drive() / "text.wav") << "RIFF but not really a wave file";
  std::ofstream(drive() / "empty.mp3");
  // A valid MP3 under a .ogg name, so its refusal can only come from the name.
  std::filesystem::copy_file(drive() / "1041.mp3", drive() / "answer.ogg");
  for (const char* path : {"D:\\text.mp3", "D:\\text.wav", "D:\\empty.mp3", "D:\\missing.mp3",
                           "D:\\answer.ogg", "C:\\1041.mp3", "D:\\..\\1041.mp3"}) {
    MediaPlayer player;
    ASSERT_TRUE(player.open("D:\\1041.mp3"));
    // Opening closes the previous file even when the new one fails.
    EXPECT_FALSE(player.open(path)) << path;
    EXPECT_FALSE(player.play(-1)) << path;
    EXPECT_FALSE(player.playing()) << path;
    EXPECT_EQ(player.frames_played(), 0U) << path;
    EXPECT_FALSE(player.stop()) << path;
  }
}

TEST_F(MediaPlayerTest, ChangingTheOpenFileWhilePlayingDoesNotCrash) {
  struct Change {
    const char* what;
    void (*apply)(const std::filesystem::path& file);
  };
  const Change changes[] = {
      {"deleted", [](const std::filesystem::path&) { win32::DeleteFileA("D:\\1041.mp3"); }},
      {"replaced",
       [](const std::filesystem::path&) { file_write_all("D:\\1041.mp3", ByteSet(100, 0x55)); }},
      {"cut short in place",
       [](const std::filesystem::path& file) { std::filesystem::resize_file(file, 200); }},
      {"overwritten in place", [](const std::filesystem::path& file) {
         // Opening with in as well as out keeps the file from being truncated, so these bytes
         // overwrite its start instead of replacing the file.
         std::ofstream(file, std::ios::binary | std::ios::in) << std::string(100000, '\xFF');
       }}};
  const auto file = drive() / "1041.mp3";
  const auto original = drive() / "original.mp3";
  std::filesystem::copy_file(file, original);
  for (const auto& change : changes) {
    // Each change starts from an untouched copy, because the previous change damaged or removed
    // the file.
    std::filesystem::copy_file(original, file, std::filesystem::copy_options::overwrite_existing);
    MediaPlayer player;
    ASSERT_TRUE(player.open("D:\\1041.mp3")) << change.what;
    ASSERT_TRUE(player.play(-1)) << change.what;
    ASSERT_TRUE(test::wait_until([&] { return player.frames_played() > 0; }, 10s)) << change.what;
    change.apply(file);
    EXPECT_TRUE(test::wait_until([&] { return !player.playing(); }, 15s)) << change.what;
    // After playback ended on its own, stop and a new play still succeed, even though the file is
    // now gone or damaged.
    EXPECT_TRUE(player.stop()) << change.what;
    EXPECT_TRUE(player.play(-1)) << change.what;
    EXPECT_TRUE(player.stop()) << change.what;
  }
}

}  // namespace
}  // namespace lilan::platform
