/*
 * Checks the WAV helpers: the 44-byte layout from wav_header, the cap on data bytes from
 * wav_data_limit, and parse_wav, which either finds the PCM data in a whole RIFF file or refuses
 * it.
 */
#include "platform/media/wav_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lilan::platform {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::string le(std::uint32_t value, int size) {
  std::string out;
  for (int i = 0; i < size; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
  return out;
}

// A 16-byte PCM fmt chunk with the format tag given, so the parser can be fed tags other than 1.
std::string fmt_chunk(int tag, int channels, int rate, int bits) {
  const int frame = channels * bits / 8;
  return "fmt " + le(16, 4) + le(tag, 2) + le(channels, 2) + le(rate, 4) + le(rate * frame, 4) +
         le(frame, 2) + le(bits, 2);
}

TEST(WavFormat, HeaderDescribesThePcmData) {
  const auto header = wav_header({1, 8000, 16}, 16000);
  const std::string expected =
      "RIFF" + le(16036, 4) + "WAVE" + fmt_chunk(1, 1, 8000, 16) + "data" + le(16000, 4);
  EXPECT_EQ(std::string(header.begin(), header.end()), expected);
  const auto stereo = wav_header({2, 44100, 8}, 0);
  EXPECT_EQ(std::string(stereo.begin(), stereo.end()),
            "RIFF" + le(36, 4) + "WAVE" + fmt_chunk(1, 2, 44100, 8) + "data" + le(0, 4));
}

TEST(WavFormat, DataLimitKeepsTheRiffSizeWithin32BitsInWholeFrames) {
  // The RIFF size is 36 plus the data, so the data may reach 0xFFFFFFFF - 36 = 0xFFFFFFDB. Rounded
  // down to whole frames of 2, 4 and 1 bytes, that gives 0xFFFFFFDA, 0xFFFFFFD8 and 0xFFFFFFDB.
  EXPECT_EQ(wav_data_limit({1, 8000, 16}), 0xFFFFFFDAu);
  EXPECT_EQ(wav_data_limit({2, 8000, 16}), 0xFFFFFFD8u);
  EXPECT_EQ(wav_data_limit({1, 8000, 8}), 0xFFFFFFDBu);
}

struct ParseCase {
  const char* what;
  std::string file;
  std::optional<WavLayout> layout;
};

TEST(WavFormat, ParseFindsTheSamplesOrRefuses) {
  // The RIFF size field is 0, so these cases show that parse_wav accepts a RIFF size that does not
  // match the file.
  const std::string riff = "RIFF" + le(0, 4) + "WAVE";
  const std::string pcm = fmt_chunk(1, 1, 8000, 16);
  // Offsets: 12 bytes of RIFF header, 24 of fmt and 8 of data header give 44; the LIST chunk adds
  // 8 + 3 bytes plus 1 padding byte, giving 56. A stereo 16-bit frame is 4 bytes, so of 6 data
  // bytes only 4 are kept.
  const ParseCase cases[] = {
      {"plain", riff + pcm + "data" + le(4, 4) + "abcd", WavLayout{{1, 8000, 16}, 44, 4}},
      {"chunk before fmt, odd size padded",
       riff + "LIST" + le(3, 4) + "xyz" + std::string(1, '\0') + pcm + "data" + le(2, 4) + "ab",
       WavLayout{{1, 8000, 16}, 56, 2}},
      {"data size past the end is cut", riff + pcm + "data" + le(1000, 4) + "abcdef",
       WavLayout{{1, 8000, 16}, 44, 6}},
      {"partial frame dropped", riff + fmt_chunk(1, 2, 22050, 16) + "data" + le(6, 4) + "abcdef",
       WavLayout{{2, 22050, 16}, 44, 4}},
      {"extensible tag", riff + fmt_chunk(0xFFFE, 1, 8000, 8) + "data" + le(1, 4) + "a",
       WavLayout{{1, 8000, 8}, 44, 1}},
      {"float samples", riff + fmt_chunk(3, 1, 8000, 32) + "data" + le(0, 4), std::nullopt},
      {"24-bit", riff + fmt_chunk(1, 1, 8000, 24) + "data" + le(0, 4), std::nullopt},
      {"no channels", riff + fmt_chunk(1, 0, 8000, 16) + "data" + le(0, 4), std::nullopt},
      {"data before fmt", riff + "data" + le(0, 4) + pcm, std::nullopt},
      {"no data chunk", riff + pcm, std::nullopt},
      {"text", "hello, this is not audio at all", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto bytes = bytes_of(c.file);
    const auto layout = parse_wav(bytes, bytes.size());
    ASSERT_EQ(layout.has_value(), c.layout.has_value()) << c.what;
    if (layout) {
      EXPECT_EQ(layout->format, c.layout->format) << c.what;
      EXPECT_EQ(layout->data_offset, c.layout->data_offset) << c.what;
      EXPECT_EQ(layout->data_bytes, c.layout->data_bytes) << c.what;
    }
  }
}

}  // namespace
}  // namespace lilan::platform
