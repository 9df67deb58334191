/*
 * Tests read_wav, which parses RIFF/WAVE bytes into a sample rate, a channel count and the first
 * channel's 16-bit samples, and upsample_twice, which doubles a sample rate. The wav helper builds
 * a file field by field from a WavShape. That way each case can change one header value, insert a
 * chunk before the data or write a false data size.
 */
#include "sound/wav_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace lilan::tools {
namespace {

using namespace std::string_literals;

// Writes the low size bytes of value, least significant first, as RIFF fields are little-endian;
// for example, 16 with size 4 gives the bytes 10 00 00 00.
std::string little_endian(std::uint32_t value, int size) {
  std::string bytes;
  for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

struct WavShape {
  int format = 1;
  int channels = 1;
  int rate = 8000;
  int bits = 16;
  std::string extra_chunk;
  // Zero means the real data length is written; any other value replaces it in the data chunk's
  // size field.
  std::uint32_t data_size_override = 0;
};

std::string wav(const WavShape& shape, const std::vector<std::int16_t>& samples) {
  std::string data;
  for (const std::int16_t sample : samples) {
    data += little_endian(static_cast<std::uint16_t>(sample), 2);
  }
  // A 16-byte fmt chunk whose byte rate and block align are derived: 8000 Hz mono 16-bit gives
  // 16000 bytes per second and 2 bytes per frame.
  const std::string fmt = "fmt " + little_endian(16, 4) + little_endian(shape.format, 2) +
                          little_endian(shape.channels, 2) + little_endian(shape.rate, 4) +
                          little_endian(shape.rate * shape.channels * shape.bits / 8, 4) +
                          little_endian(shape.channels * shape.bits / 8, 2) +
                          little_endian(shape.bits, 2);
  const std::uint32_t data_size =
      shape.data_size_override != 0 ? shape.data_size_override : data.size();
  const std::string body =
      "WAVE" + fmt + shape.extra_chunk + "data" + little_endian(data_size, 4) + data;
  // The RIFF size counts everything after itself, starting with WAVE.
  return "RIFF" + little_endian(body.size(), 4) + body;
}

TEST(WavAudioTest, ReadsSixteenBitPcmOnly) {
  const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768};
  struct Case {
    const char* name;
    void (*shape)(WavShape&);
    bool readable;
  };
  // The LIST chunk has odd length 3 plus a pad byte, so the reader must step over the padding to
  // find the data. A 0xFFFFFFFF data size must still yield just the samples present. Format 0xFFFE
  // is accepted, while 8-bit and float formats are refused.
  const Case cases[] = {
      {"plain", [](WavShape&) {}, true},
      {"other rate", [](WavShape& s) { s.rate = 16000; }, true},
      {"odd chunk before the data",
       [](WavShape& s) { s.extra_chunk = "LIST" + little_endian(3, 4) + "abc\0"s; }, true},
      {"streaming size", [](WavShape& s) { s.data_size_override = 0xFFFFFFFF; }, true},
      {"extensible", [](WavShape& s) { s.format = 0xFFFE; }, true},
      {"8 bits", [](WavShape& s) { s.bits = 8; }, false},
      {"float", [](WavShape& s) { s.format = 3; }, false},
  };
  for (const Case& c : cases) {
    WavShape shape;
    c.shape(shape);
    const auto audio = read_wav(wav(shape, samples));
    ASSERT_EQ(audio.has_value(), c.readable) << c.name;
    if (!audio) continue;
    EXPECT_EQ(audio->sample_rate, shape.rate) << c.name;
    EXPECT_EQ(audio->channels, 1) << c.name;
    EXPECT_EQ(audio->samples, samples) << c.name;
  }
  // Interleaved frames: the first channel's samples.
  WavShape stereo;
  stereo.channels = 2;
  const auto two = read_wav(wav(stereo, {1, -1, 2, -2, 3, -3}));
  ASSERT_TRUE(two);
  EXPECT_EQ(two->channels, 2);
  EXPECT_EQ(two->samples, (std::vector<std::int16_t>{1, 2, 3}));
  // Truncated, empty or non-RIFF input gives no audio.
  EXPECT_FALSE(read_wav("RIFF"));
  EXPECT_FALSE(read_wav(""));
  EXPECT_FALSE(read_wav(std::string(100, 'x')));
}

// A tone well inside the old band must come out as the same tone at the new rate.
TEST(WavAudioTest, UpsamplingKeepsATone) {
  constexpr double kFrequency = 1000;
  // A 1000 Hz sine of amplitude 10000; at 8000 Hz that is 8 samples per period, well under the
  // 4000 Hz limit.
  auto tone = [](int rate, int count) {
    std::vector<std::int16_t> samples;
    for (int n = 0; n < count; ++n) {
      samples.push_back(static_cast<std::int16_t>(
          std::lround(10000 * std::sin(2 * std::numbers::pi * kFrequency * n / rate))));
    }
    return samples;
  };
  const std::vector<std::int16_t> doubled = upsample_twice(tone(8000, 800));
  const std::vector<std::int16_t> expected = tone(16000, 1600);
  // Doubling gives exactly twice the samples: 800 in, 1600 out.
  ASSERT_EQ(doubled.size(), expected.size());
  // Away from the edges, where the filter runs out of neighbours.
  for (std::size_t i = 100; i < 1500; ++i) {
    // A tolerance of 150 against amplitude 10000 allows 1.5 percent error from interpolation.
    EXPECT_NEAR(doubled[i], expected[i], 150) << i;
  }
}

}  // namespace
}  // namespace lilan::tools
