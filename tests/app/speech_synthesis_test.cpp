#include "app/speech_synthesis.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/reply_audio_number.h"
#include "closing_main_window.h"
#include "platform/runtime/random.h"
#include "service_test_support.h"
#include "support/file_contents.h"
#include "support/gbk.h"
#include "web/code_page_wininet_b.h"

namespace lilan {
namespace {

using test::answering;
using test::gbk;

// Builds the string from iterators, so embedded NUL bytes survive the comparison.
std::string text_of(const ByteSet& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A short MP3-like reply: an ID3 header holds NUL bytes before anything that could be text.
const std::string kAudio = std::string("ID3\x04\0\0\0\0\0\x10", 10) + "\xFF\xFB\x90\x64" +
                           std::string(64, '\0') + "\"err_no\" after a NUL";

// Each test starts with a /text2audio route that answers kAudio as audio/mp3, until a test
// registers the route again.
class SpeechSynthesisTest : public testing::Test, public test::ServiceFixture {
 protected:
  SpeechSynthesisTest() { speech.handle("/text2audio", answering(kAudio, "audio/mp3")); }
  // Reads the newest recorded request, so at least one request must have gone out.
  std::string form() const { return speech.requests().back().body; }
};

// After the text, the arguments fill spd, pit, vol and per in that order. The GBK bytes of 你好
// become UTF-8 E4 BD A0 E5 A5 BD, each one escaped.
TEST_F(SpeechSynthesisTest, PostsTheNineKeysInOrder) {
  const ByteSet audio = synthesise_speech("24.tok-1", gbk("你好"), 5, 5, 9, 3);

  EXPECT_EQ(text_of(audio), kAudio);
  const auto requests = speech.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/text2audio");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
  // The token keeps its letters, digits, dot and hyphen unescaped, while the text escapes even
  // plain letters.
  EXPECT_EQ(requests[0].body,
            "tex=%E4%BD%A0%E5%A5%BD&lan=zh&tok=24.tok-1&ctp=1&cuid=xxx&spd=5&pit=5&vol=9&per=3");
}

// Omitted numbers default to 5, 5, 5 and 0, and std::nullopt picks the default for one position. A
// speed of -5 is sent, so only the upper end is checked.
TEST_F(SpeechSynthesisTest, NumbersTakeTheirDefaultsAndHaveNoLowerLimit) {
  synthesise_speech("t", "ab");
  EXPECT_EQ(form(), "tex=%61%62&lan=zh&tok=t&ctp=1&cuid=xxx&spd=5&pit=5&vol=5&per=0");
  synthesise_speech("t", "", -5, std::nullopt, 0, 9);
  EXPECT_EQ(form(), "tex=&lan=zh&tok=t&ctp=1&cuid=xxx&spd=-5&pit=5&vol=0&per=9");
}

// The token is escaped by form rules, so '&', '=', space and '%' become %26, %3D, %20 and %25.
TEST_F(SpeechSynthesisTest, ATokenFromOutsideCannotAddKeysToTheForm) {
  synthesise_speech("a&per=0 %", "x");
  EXPECT_THAT(form(), testing::HasSubstr("&tok=a%26per%3D0%20%25&ctp=1"));
}

// The request count may grow only on the accepted row, which shows that refusals happen before any
// network call. A value of 10 in any of the four numbers is refused; 1024 bytes pass and 1025 do
// not. The 2000-byte row with a bad speed expects the parameter code rather than the length code.
TEST_F(SpeechSynthesisTest, RefusedArgumentsGiveTheirResultCodeAndSendNothing) {
  struct Case {
    std::int32_t speed, pitch, volume, voice;
    std::size_t text_bytes;
    std::string result;  // empty when the request goes out
  };
  // The length argument keeps the trailing NUL bytes of each code.
  const std::string bad_parameter("\xF9\x01\x00\x00", 4);
  const std::string too_long("\xF8\x01\x00\x00", 4);
  const Case cases[] = {
      {10, 5, 5, 0, 1, bad_parameter},
      {5, 10, 5, 0, 1, bad_parameter},
      {5, 5, 10, 0, 1, bad_parameter},
      {5, 5, 5, 10, 1, bad_parameter},
      {10, 5, 5, 0, 2000, bad_parameter},
      {5, 5, 5, 0, 1025, too_long},
      {9, 9, 9, 9, 1024, ""},
  };
  std::size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector{c.speed, c.pitch, c.volume, c.voice}) + " " +
                 std::to_string(c.text_bytes));
    const ByteSet result =
        synthesise_speech("t", GbkText(c.text_bytes, 'a'), c.speed, c.pitch, c.volume, c.voice);
    if (c.result.empty()) {
      EXPECT_EQ(text_of(result), kAudio);
      ++sent;
    } else {
      EXPECT_EQ(text_of(result), c.result);
    }
    EXPECT_EQ(speech.requests().size(), sent);
  }
}

// Only an exact lower-case err_no marks a reply as an error reply; the second row, upper case
// only, comes back whole. In the first and third rows the result runs from just after the first
// marker, in any case, and stops before the final closing brace. The last two rows expect an empty
// result.
TEST_F(SpeechSynthesisTest, AnErrorReplyGivesTheTextAfterErrNo) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"err_detail":"16: Open api characters limit reached","err_msg":"16","err_no":502,"err_subcode":16,"tts_logid":12})",
       R"(502,"err_subcode":16,"tts_logid":12)"},
      // Only the marker's own spelling makes an error reply; the text is then found in any case.
      {R"({"err_msg":"token expired","ERR_NO":501})",
       R"({"err_msg":"token expired","ERR_NO":501})"},
      {R"({"err_msg":"x","ERR_NO":501,"err_no":1})", R"(501,"err_no":1)"},
      {R"({"err_no":500,"err_msg":"not support"})", ""},
      {R"({"err_msg":"x","err_no":503)", ""},
  };
  for (const auto& [reply, result] : cases) {
    SCOPED_TRACE(reply);
    // Replaces the audio answer for the rest of this test.
    speech.handle("/text2audio", answering(reply));
    EXPECT_EQ(text_of(synthesise_speech("t", "x")), result);
  }
}

// No server is expected on loopback port 1, so the request fails and the result is empty rather
// than a result code.
TEST_F(SpeechSynthesisTest, AFailedRequestGivesTheEmptyByteSet) {
  system_settings().speech_synthesis_endpoint = "https://127.0.0.1:1/text2audio";
  EXPECT_TRUE(synthesise_speech("t", "x").empty());
}

// Escapes every UTF-8 byte, letters and digits included. A byte that is not valid GBK yields an
// empty string rather than partial output.
TEST(UrlEncodeUtf8, EncodesEveryByteOfTheUtf8Form) {
  const std::pair<std::string, std::string> cases[] = {
      {"ab", "%61%62"},
      {"\n", "%0A"},
      {"\r", "%0D"},
      {gbk("中"), "%E4%B8%AD"},
      {gbk("A 1,"), "%41%20%31%2C"},
      {"", ""},
      {"\x81", ""},  // a lead byte alone is not GBK
  };
  for (const auto& [text, encoded] : cases) {
    SCOPED_TRACE(test::hex(text));
    EXPECT_EQ(url_encode_utf8(text), encoded);
  }
}

// Every byte as "%" and two upper-case hex digits, as the synthesis form carries the text.
std::string every_byte_escaped(const std::string& bytes) {
  // Indexed by each nibble: for 0xE4, byte >> 4 gives 'E' and byte & 0x0F gives '4'.
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string escaped;
  for (const unsigned char byte : bytes) {
    escaped += '%';
    escaped += kHexDigits[byte >> 4];
    escaped += kHexDigits[byte & 0x0F];
  }
  return escaped;
}

// The text spoken and the text the chat robot was asked go through the same GBK table, the
// user-defined areas (A140, AAA1, F8A1, ...) included.
TEST(UrlEncodeUtf8, AgreesWithTheCodePageConversionOnEveryDoubleByteCharacter) {
  std::vector<std::string> differing;
  int characters = 0;
  // Lead bytes 81 to FE and trail bytes 40 to FE without 7F give 126 × 190 pairs. A pair differs
  // if the conversion rejects it or if the two encodings disagree.
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      ++characters;
      const std::string text{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string utf8 = gbk_text_to_utf8(text);
      if (utf8.empty() || url_encode_utf8(text) != every_byte_escaped(utf8)) {
        differing.push_back(test::hex(text));
      }
    }
  }
  EXPECT_EQ(characters, 126 * 190);
  EXPECT_THAT(differing, testing::IsEmpty());
}

// Seed 1 makes the draws 1041, 1449 and 1328 in turn. The shared number is zeroed on both sides of
// each test, so it cannot leak between tests.
class SynthesiseReplyTest : public SpeechSynthesisTest {
 protected:
  SynthesiseReplyTest() {
    speech.handle("/oauth/2.0/token", answering(R"({"access_token":"24.tok-2"})"));
    platform::random_seed(1);
    reply_audio_number = 0;
  }
  ~SynthesiseReplyTest() override { reply_audio_number = 0; }
};

// From number 0 the reply deletes 0.mp3, writes 1041.mp3 and then 1449.mp3, each time removing the
// file before. An empty text still draws a number.
TEST_F(SynthesiseReplyTest, SavesTheAudioUnderTheNextNumberAndDeletesThePreviousFile) {
  test::write_file(on_drive_d("0.mp3"), "old");

  synthesise_reply(gbk("好的"));

  EXPECT_EQ(reply_audio_number, 1041);
  EXPECT_FALSE(std::filesystem::exists(on_drive_d("0.mp3")));
  EXPECT_EQ(test::read_file(on_drive_d("1041.mp3")), kAudio);
  const auto requests = speech.requests();
  ASSERT_EQ(requests.size(), 2u);
  // The token request comes first. The synthesis then uses the returned token 24.tok-2 with 5, 5,
  // 9 and 3.
  EXPECT_THAT(requests[0].target, testing::StartsWith("/oauth/2.0/token?grant_type="));
  EXPECT_EQ(requests[1].body,
            "tex=%E5%A5%BD%E7%9A%84&lan=zh&tok=24.tok-2&ctp=1&cuid=xxx&spd=5&pit=5&vol=9&per=3");

  synthesise_reply("again");
  EXPECT_EQ(reply_audio_number, 1449);
  EXPECT_FALSE(std::filesystem::exists(on_drive_d("1041.mp3")));
  EXPECT_EQ(test::read_file(on_drive_d("1449.mp3")), kAudio);
  synthesise_reply("");
  EXPECT_EQ(reply_audio_number, 1328);
}

// The returned bytes are written as they are: an error reply saves 502, and a failed request saves
// an empty 1449.mp3.
TEST_F(SynthesiseReplyTest, WhateverCameBackIsSavedAnErrorOrNothingIncluded) {
  speech.handle("/text2audio", answering(R"({"err_msg":"x","err_no":502})"));
  synthesise_reply("a");
  EXPECT_EQ(test::read_file(on_drive_d("1041.mp3")), "502");

  system_settings().speech_synthesis_endpoint = "https://127.0.0.1:1/text2audio";
  synthesise_reply("a");
  EXPECT_TRUE(std::filesystem::exists(on_drive_d("1449.mp3")));
  EXPECT_EQ(std::filesystem::file_size(on_drive_d("1449.mp3")), 0u);
}

// A token reply without access_token still goes out as an empty tok= value.
TEST_F(SynthesiseReplyTest, WithoutATokenTheRequestStillGoesOut) {
  speech.handle("/oauth/2.0/token", answering(R"({"error":"invalid_client"})"));
  synthesise_reply("a");
  EXPECT_THAT(speech.requests().back().body, testing::HasSubstr("&tok=&ctp=1"));
  EXPECT_EQ(test::read_file(on_drive_d("1041.mp3")), kAudio);
}

// The window closes once the token request is recorded. No synthesis follows and no number is
// drawn, yet 0.mp3 is gone and the drive folder ends empty.
TEST_F(SynthesiseReplyTest, AWindowClosedDuringTheTokenRequestEndsItBeforeTheSynthesis) {
  test::write_file(on_drive_d("0.mp3"), "old");
  test::ClosingMainWindow window([this] { return !speech.requests().empty(); });

  synthesise_reply("a");

  EXPECT_TRUE(window.closed());
  EXPECT_EQ(speech.requests().size(), 1u);  // the token request alone
  EXPECT_EQ(reply_audio_number, 0);
  EXPECT_FALSE(std::filesystem::exists(on_drive_d("0.mp3")));  // asked for before the request
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(on_drive_d("")),
                          std::filesystem::directory_iterator()),
            0);
  // Nothing was drawn: the run's first number is still to come.
  EXPECT_EQ(platform::random_int(REPLY_NUMBER_MIN, REPLY_NUMBER_MAX), 1041);
}

// A predicate that never holds keeps the window open.
TEST_F(SynthesiseReplyTest, AnOpenWindowLetsTheSynthesisGoOn) {
  test::ClosingMainWindow window([] { return false; });
  synthesise_reply("a");
  EXPECT_EQ(speech.requests().size(), 2u);
  EXPECT_EQ(reply_audio_number, 1041);
}

TEST(ReplyAudioPath, IsTheNumberOnDriveD) {
  EXPECT_EQ(reply_audio_path(0), "D:\\0.mp3");
  EXPECT_EQ(reply_audio_path(1041), "D:\\1041.mp3");
  EXPECT_EQ(reply_audio_path(-7), "D:\\-7.mp3");
}

}  // namespace
}  // namespace lilan
