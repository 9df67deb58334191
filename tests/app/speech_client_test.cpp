/*
 * These tests drive recognise_speech_file and recognise_recording against the fixture's HTTPS
 * loopback speech server. A test writes the recording into the fixture's drive D: folder, where
 * RECORDING_PATH's file is found, gives "//server_api" a fixed reply, and calls the client. It
 * then checks the GBK text returned and the requests the server recorded. The tests cover how the
 * query is built and escaped, refused arguments, how a reply is parsed, err_no codes mapped to
 * RECOGNITION_ERROR_TEXTS, the token request that comes first, and an unreachable service.
 */
#include "app/speech_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "closing_main_window.h"
#include "service_test_support.h"
#include "support/file_contents.h"
#include "support/gbk.h"

namespace lilan {
namespace {

using test::answering;
using test::gbk;
using test::ServiceFixture;

class SpeechClientTest : public testing::Test, public ServiceFixture {
 protected:
  // The recording "D:\识别.mp3" holding these bytes.
  void record(const std::string& bytes) { test::write_file(on_drive_d("识别.mp3"), bytes); }

  // With the format "wav" and no language, the request goes out with lan=zh.
  GbkText recognise(const GbkText& token = "24.tok-1") {
    return recognise_speech_file(token, GbkText(RECORDING_PATH), "wav");
  }
};

TEST_F(SpeechClientTest, TheRecognitionRequestCarriesTheRecordingAndItsSize) {
  // A 12-byte header, given an explicit length so its NULs stay in, plus 40 bytes: 52, the size
  // the Content-Type header must carry.
  const std::string wav = std::string("RIFF\x24\0\0\0WAVE", 12) + std::string(40, '\x01');
  record(wav);
  // The candidate is "x" followed by bytes the client trims off, so the result is just "x".
  speech.handle("//server_api", answering(R"({"err_no":0,"result":["x)"
                                          "\xEF\xBC\x8C"
                                          R"("],"sn":"1"})"));

  EXPECT_EQ(recognise(), "x");

  const auto requests = speech.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  // The endpoint's double slash is kept, cuid is always xxx, and the token goes last.
  EXPECT_EQ(requests[0].target, "//server_api?lan=zh&cuid=xxx&token=24.tok-1");
  EXPECT_EQ(requests[0].header("Content-Type"), "audio/wav;rate=8000;Content-length=52");
  // The size travels inside the one Content-Type header, never as a second one.
  EXPECT_EQ(requests[0].header_count("Content-Type"), 1u);
  EXPECT_EQ(requests[0].body, wav);
}

TEST_F(SpeechClientTest, AMissingRecordingIsStillSentWithSizeMinusOneAndNoBody) {
  speech.handle("//server_api", answering(R"({"err_no":3301,"err_msg":"speech quality error."})"));

  // err_no 3301 selects RECOGNITION_ERROR_TEXTS[1], and the empty token still appears as "token=".
  EXPECT_EQ(recognise(""), RECOGNITION_ERROR_TEXTS[1]);

  const auto requests = speech.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "//server_api?lan=zh&cuid=xxx&token=");
  EXPECT_EQ(requests[0].header("Content-Type"), "audio/wav;rate=8000;Content-length=-1");
  EXPECT_EQ(requests[0].body, "");
}

TEST_F(SpeechClientTest, ATokenFromOutsideCannotAddKeysToTheQuery) {
  record("RIFF");
  speech.handle("//server_api", answering("{}"));
  // Each of '&', '=', ' ', '#', '%' and the two high bytes is percent-encoded in uppercase hex
  // (%26, %3D, %20, %23, %25, %C4%E3), so the token cannot start a second "lan" key; letters pass
  // through unchanged.
  recognise("a&lan=en b#%\xC4\xE3");
  EXPECT_EQ(speech.requests().at(0).target,
            "//server_api?lan=zh&cuid=xxx&token=a%26lan%3Den%20b%23%25%C4%E3");
}

struct ArgumentCase {
  const char* format;
  OptionalArg<GbkText> language;
  std::string_view refusal;  // empty when the request goes out
  const char* sent_language;
};

TEST_F(SpeechClientTest, RefusedFormatsAndLanguagesSendNothing) {
  // The format must be lowercase and non-empty, and "mp3" is refused. The language may be left
  // out, which sends zh, but "" and "ZH" are refused. A refused call returns its refusal text and
  // sends nothing.
  const ArgumentCase cases[] = {
      {"WAV", std::nullopt, RECOGNITION_BAD_FORMAT_TEXT, ""},
      {"mp3", GbkText("zh"), RECOGNITION_BAD_FORMAT_TEXT, ""},
      {"", GbkText("zh"), RECOGNITION_BAD_FORMAT_TEXT, ""},
      {"wav", GbkText(""), RECOGNITION_BAD_LANGUAGE_TEXT, ""},
      {"wav", GbkText("ZH"), RECOGNITION_BAD_LANGUAGE_TEXT, ""},
      {"x-flac", std::nullopt, "", "zh"},
      {"pcm", GbkText("ct"), "", "ct"},
      {"amr", GbkText("en"), "", "en"},
      {"opus", GbkText("zh"), "", "zh"},
  };
  speech.handle("//server_api", answering("{}"));
  // The server's list of requests grows across rows, so sent tracks how many should exist so far.
  std::size_t sent = 0;
  for (const ArgumentCase& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.language.value_or("(omitted)"));
    const GbkText result =
        recognise_speech_file("t", GbkText(RECORDING_PATH), c.format, c.language);
    EXPECT_EQ(result, c.refusal);
    const auto requests = speech.requests();
    if (c.refusal.empty()) {
      ASSERT_EQ(requests.size(), ++sent);
      EXPECT_EQ(requests.back().target,
                std::string("//server_api?lan=") + c.sent_language + "&cuid=xxx&token=t");
    } else {
      EXPECT_EQ(requests.size(), sent);
    }
  }
}

struct ReplyCase {
  const char* name;
  std::string reply;   // UTF-8, as the service sends it
  std::string result;  // UTF-8
};

TEST_F(SpeechClientTest, ReadsTheReply) {
  const std::string comma = "，";
  // The first quoted string after the result marker is taken, whatever the marker's case. A
  // backslash stays in the text and keeps the next character from ending the string. Only one
  // trailing full-width comma is dropped. An unclosed string, a missing marker, an empty reply or
  // a non-zero err_no all give the empty text, and digits inside the words or in sn do not count
  // as a code.
  const ReplyCase cases[] = {
      {"sentence",
       R"({"corpus_no":"6","err_msg":"success.","err_no":0,"result":["你好)" + comma +
           R"("],"sn":"48"})",
       "你好"},
      {"marker in capitals", R"({"err_no":0,"RESULT":["你好)" + comma + R"("],"sn":"1"})", "你好"},
      {"no full-width comma", R"({"err_no":0,"result":["hello world"],"sn":"1"})", "hello world"},
      {"several candidates",
       R"({"err_no":0,"result":["北京)" + comma + R"(","背景)" + comma + R"("],"sn":"1"})", "北京"},
      {"only the last comma goes", R"({"result":["一)" + comma + comma + R"("]})", "一" + comma},
      {"an escaped quote stays inside", R"({"result":["say \"hi\")" + comma + R"("]})",
       R"(say \"hi\")"},
      {"an escaped double-byte character", R"({"result":["a\今","b"],"err_no":0})", R"(a\今)"},
      {"an escaped backslash before the quote", R"({"result":["a\\","b"]})", R"(a\\)"},
      {"a backslash last", R"({"result":["a\)", ""},
      {"empty candidate", R"({"err_no":0,"result":[""],"sn":"1"})", ""},
      {"only a comma", R"({"result":[")" + comma + R"("]})", ""},
      {"3301 in the words", R"({"err_no":0,"result":["3301号)" + comma + R"("],"sn":"3300"})",
       "3301号"},
      {"another service code", R"({"err_msg":"x","err_no":3305,"sn":"1"})", ""},
      {"no closing quote", R"({"err_no":0,"result":["你好)", ""},
      {"no result marker", R"({"err_no":0,"sn":"1"})", ""},
      {"empty reply", "", ""},
  };
  // One recording serves every row; each row then installs its own reply handler.
  record("RIFF");
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    speech.handle("//server_api", answering(c.reply));
    EXPECT_EQ(test::utf8(recognise()), c.result);
  }
}

TEST_F(SpeechClientTest, OnlyTheErrNoMemberMakesAServiceCode) {
  // Only the number after "err_no", with spaces allowed around the colon, picks the text: code −
  // 3300 is the index, so 3302 gives 2. The "3300" inside err_msg is ignored.
  const std::pair<std::string, int> cases[] = {
      {R"({"err_msg":"param error","err_no":3300,"sn":"1"})", 0},
      {R"({"err_no": 3301})", 1},
      {R"({"err_no" :  3302, "err_msg":"3300"})", 2},
      {R"({"err_msg":"3300 3301","err_no":3303})", 3},
      {R"({"err_no":3304,"result":["你好，"]})", 4},
  };
  record("RIFF");
  for (const auto& [reply, index] : cases) {
    SCOPED_TRACE(reply);
    speech.handle("//server_api", answering(reply));
    EXPECT_EQ(recognise(), RECOGNITION_ERROR_TEXTS[index]);
  }
}

TEST_F(SpeechClientTest, TheErrorTextsAreTheServiceMessages) {
  // These are compared as GBK, the form the client returns.
  const char* texts[] = {"输入参数不正确", "识别错误", "验证失败", "语音服务器后端问题",
                         "请求 GPS 过大，超过限额"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(RECOGNITION_ERROR_TEXTS[i], gbk(texts[i]));
  EXPECT_EQ(RECOGNITION_BAD_FORMAT_TEXT, gbk("填写的语音数据格式错误"));
  EXPECT_EQ(RECOGNITION_BAD_LANGUAGE_TEXT, gbk("填写的语种错误"));
  EXPECT_EQ(RECORDING_PATH, gbk("D:\\识别.mp3"));
}

TEST_F(SpeechClientTest, RecognisesTheRecordingWithAFreshToken) {
  record("RIFF");
  speech.handle("/oauth/2.0/token", answering(R"({"access_token":"24.fresh"})"));
  speech.handle("//server_api", answering(R"({"err_no":0,"result":["ok"],"sn":"1"})"));

  // A token is fetched first, and the recognition request then carries the token from that reply.
  EXPECT_EQ(recognise_recording(), "ok");

  const auto requests = speech.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_THAT(requests[0].target, testing::StartsWith("/oauth/2.0/token?"));
  EXPECT_EQ(requests[1].target, "//server_api?lan=zh&cuid=xxx&token=24.fresh");
}

TEST_F(SpeechClientTest, AWindowClosedDuringTheTokenRequestSendsNoRecognition) {
  record("RIFF");
  speech.handle("/oauth/2.0/token", answering(R"({"access_token":"24.fresh"})"));
  // The window closes once the server has seen a request, which is while the token is being
  // fetched.
  test::ClosingMainWindow window([this] { return !speech.requests().empty(); });

  EXPECT_EQ(recognise_recording(), "");

  EXPECT_TRUE(window.closed());
  // Only the token request reached the server; the closed window stopped the recognition and gave
  // the empty text.
  EXPECT_EQ(speech.requests().size(), 1u);
}

TEST_F(SpeechClientTest, AnUnreachableRecognitionServiceGivesTheEmptyText) {
  record("RIFF");
  // Port 1 on loopback, where the test expects nothing to listen. A failed connection gives the
  // empty text, not one of the error texts.
  system_settings().speech_recognition_endpoint = "https://127.0.0.1:1//server_api";
  EXPECT_EQ(recognise(), "");
}

}  // namespace
}  // namespace lilan
