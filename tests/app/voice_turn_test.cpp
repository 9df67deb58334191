/*
 * Drives the talk button of the loaded main window through whole voice turns against stubbed
 * speech and chat services, then checks what each turn sent, which files it left on drive D, the
 * reply number it drew and where the window's controls end up. SetUp seeds the random generator
 * and answers every service path, and a test that needs another reply registers the path again
 * before turning. Press and release are dispatched as platform events, and the turn has finished
 * by the time release() returns. Nested presses, releases and window closes are queued through the
 * process-events observer, so they arrive while the turn is letting events run.
 */
#include "app/voice_turn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/reply_audio_number.h"
#include "app/speech_synthesis.h"
#include "app/window_ids.h"
#include "loaded_main_window.h"
#include "platform/events.h"
#include "platform/runtime/controls.h"
#include "platform/runtime/form_runtime.h"
#include "platform/runtime/form_widgets.h"
#include "platform/runtime/random.h"
#include "service_test_support.h"
#include "support/file_contents.h"
#include "support/file_size_limit.h"
#include "support/gbk.h"

namespace lilan {
namespace {

using namespace platform;
using test::answering;
using test::gbk;

// Body the synthesis stub returns; later checks compare saved reply files against it byte for
// byte. The length is given explicitly because the literal holds NUL bytes.
const std::string kAudio = std::string("ID3\x04\0\0\0\0\0\x10", 10) + "mp3 frames";

// Builds a recognition reply whose only result is the sentence followed by a full-width comma; the
// log checks show the turn drops that comma, so recognition_reply("hi") is logged as hi.
std::string recognition_reply(const std::string& sentence_utf8) {
  return R"({"corpus_no":"1","err_msg":"success.","err_no":0,"result":[")" + sentence_utf8 +
         R"(，"],"sn":"2"})";
}

class VoiceTurnTest : public testing::Test, public test::ServiceFixture {
 protected:
  // Each test starts from a fresh loaded window and a zero reply number; the chat stub's answer
  // Xok is logged as ok because the turn drops the answer's first byte.
  void SetUp() override {
    window_ = std::make_unique<test::LoadedMainWindow>();
    ASSERT_TRUE(window_->exposed());
    // Seed 1 makes the first reply number drawn 1041 and the second 1449, as the tests below
    // expect.
    random_seed(1);
    // reply_audio_number is global state shared by all tests, so it is reset here and again in
    // TearDown.
    reply_audio_number = 0;
    speech.handle("/oauth/2.0/token", answering(R"({"access_token":"24.tok","expires_in":1})"));
    speech.handle("//server_api", answering(recognition_reply("hi")));
    speech.handle("/text2audio", answering(kAudio, "audio/mp3"));
    chat.handle("/api.php", answering("Xok", "text/plain"));
  }
  void TearDown() override {
    window_.reset();
    reply_audio_number = 0;
  }

  static void press() { dispatch_event(WINDOW_MAIN, CTRL_TALK_BUTTON, EVENT_BUTTON_PRESSED); }
  static void release() { dispatch_event(WINDOW_MAIN, CTRL_TALK_BUTTON, EVENT_BUTTON_RELEASED); }
  static void turn() {
    press();
    release();
  }

  // Runs the action as an event of the first dispatch at which when() holds, as a click
  // delivered while the turn lets events run.
  static void at_first_dispatch_where(std::function<bool()> when, std::function<void()> action) {
    // Shared so that every copy of the observer sees the one flag and the action fires only once.
    auto armed = std::make_shared<bool>(true);
    set_process_events_observer([=] {
      if (*armed && when()) {
        *armed = false;
        // Queued on a zero timer rather than run here, so it is delivered as an ordinary event
        // from inside the turn's event processing, not from within the observer call.
        QTimer::singleShot(0, action);
      }
    });
  }

  std::size_t speech_requests_to(const std::string& path_prefix) const {
    std::size_t n = 0;
    // Each matching target adds one through the bool; for /oauth a single turn counts 2 and two
    // turns count 4.
    for (const auto& request : speech.requests()) n += request.target.starts_with(path_prefix);
    return n;
  }

  static GbkText text_of(std::int32_t control) {
    return control_get_text(WINDOW_MAIN, control, PROP_TEXT);
  }
  static std::int32_t left_of(std::int32_t control) {
    return std::get<std::int32_t>(control_get_property(WINDOW_MAIN, control, PROP_LEFT));
  }
  static bool shown(std::int32_t control, std::int32_t property = PROP_VISIBLE) {
    return std::get<bool>(control_get_property(WINDOW_MAIN, control, property));
  }

  std::unique_ptr<test::LoadedMainWindow> window_;
};

TEST_F(VoiceTurnTest, APressPreparesTheWindowForListening) {
  control_set_property(WINDOW_MAIN, CTRL_TYPING_LABEL, PROP_TEXT, GbkText("old"));

  press();

  EXPECT_EQ(text_of(CTRL_TYPING_LABEL), "");
  EXPECT_FALSE(shown(CTRL_TYPING_LABEL, PROP_LABEL_VISIBLE));
  // Listening moves the chat log out to -EDGE_LIMIT; the end of a turn puts it back at 24.
  EXPECT_EQ(left_of(CTRL_CHAT_LOG), -EDGE_LIMIT);
  EXPECT_EQ(text_of(CTRL_TALK_BUTTON), gbk("正在听音"));
  EXPECT_TRUE(shown(CTRL_LISTENING_PICTURE));
  EXPECT_TRUE(shown(CTRL_LISTENING_LABEL, PROP_LABEL_VISIBLE));
  // A press alone talks to no service; recognition starts only after the release.
  EXPECT_TRUE(speech.requests().empty());
}

TEST_F(VoiceTurnTest, ATurnRecognisesTypesAsksSynthesisesPlaysAndLogs) {
  test::write_file(on_drive_d("0.mp3"), "before");

  turn();

  const auto requests = speech.requests();
  // Each turn makes two token requests, one before recognition and one before synthesis.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_THAT(requests[0].target, testing::StartsWith("/oauth/2.0/token?"));
  EXPECT_EQ(requests[1].target, "//server_api?lan=zh&cuid=xxx&token=24.tok");
  EXPECT_THAT(requests[2].target, testing::StartsWith("/oauth/2.0/token?"));
  // The chat answer goes into tex percent-encoded, followed by fixed speed, pitch, volume and
  // voice settings.
  EXPECT_EQ(requests[3].body,
            "tex=%58%6F%6B&lan=zh&tok=24.tok&ctp=1&cuid=xxx&spd=5&pit=5&vol=9&per=3");
  ASSERT_EQ(chat.requests().size(), 1u);
  EXPECT_THAT(chat.requests()[0].target, testing::StartsWith("/api.php?question=hi&api_key="));

  EXPECT_TRUE(std::filesystem::exists(on_drive_d("识别.mp3")));
  // The earlier 0.mp3 does not survive the turn.
  EXPECT_FALSE(std::filesystem::exists(on_drive_d("0.mp3")));
  // With seed 1 the number drawn is 1041, and the synthesised audio is saved under it.
  EXPECT_EQ(reply_audio_number, 1041);
  EXPECT_EQ(test::read_file(on_drive_d("1041.mp3")), kAudio);

  EXPECT_EQ(text_of(CTRL_TYPING_LABEL), "hi");
  EXPECT_TRUE(shown(CTRL_TYPING_LABEL, PROP_LABEL_VISIBLE));
  // The answer Xok loses its first byte and is logged as ok.
  EXPECT_EQ(text_of(CTRL_CHAT_LOG), gbk("我:hi\r\n阿砾:ok\r\n"));
  EXPECT_EQ(left_of(CTRL_CHAT_LOG), 24);
  EXPECT_EQ(text_of(CTRL_TALK_BUTTON), gbk("按住识别"));
  EXPECT_FALSE(shown(CTRL_LISTENING_PICTURE));
  EXPECT_FALSE(shown(CTRL_LISTENING_LABEL, PROP_LABEL_VISIBLE));
}

TEST_F(VoiceTurnTest, AConfiguredDriveFolderThatIsMissingIsMadeAndHoldsTheTurnsFiles) {
  const std::filesystem::path folder = on_drive_d("new/drive d");
  // Points drive_d_directory at a folder that does not exist yet; the turn has to create it.
  platform_config().drive_d_directory = folder.string();

  turn();

  // The recording is a RIFF file even though it is named .mp3.
  EXPECT_EQ(test::read_file(folder / "识别.mp3").substr(0, 4), "RIFF");
  EXPECT_EQ(test::read_file(folder / "1041.mp3"), kAudio);
  // The recognition service heard the saved recording, not an empty body.
  const auto requests = speech.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].body.substr(0, 4), "RIFF");
  EXPECT_EQ(text_of(CTRL_CHAT_LOG), gbk("我:hi\r\n阿砾:ok\r\n"));
}

TEST_F(VoiceTurnTest, AnAnswerTheDriveCannotHoldIsNamedOnceAndTheTurnsGoOn) {
  // A file size limit that the recording fits under and the answer does not, as a full drive
  // would refuse it.
  speech.handle("/text2audio", answering(kAudio + std::string(8192, '\x55'), "audio/mp3"));
  testing::internal::CaptureStderr();
  {
    // The limit holds only for the two turns; leaving the block lifts it before the captured
    // output is read.
    const test::FileSizeLimit limit(4096);
    turn();
    turn();
  }
  const std::string output = testing::internal::GetCapturedStderr();

  const std::string line = "drive_d_directory \"" + platform_config().drive_d_directory +
                           "\" cannot be written (file too large)\n";
  EXPECT_THAT(output, testing::HasSubstr(line));
  // find equals rfind only when the setting's name occurs once, so the second failing turn stays
  // silent.
  EXPECT_EQ(output.find("drive_d_directory"), output.rfind("drive_d_directory")) << output;
  EXPECT_TRUE(std::filesystem::exists(on_drive_d("识别.mp3")));
  // The reply file under the drawn number was never written, yet both turns still logged their
  // lines.
  EXPECT_FALSE(std::filesystem::exists(on_drive_d(std::to_string(reply_audio_number) + ".mp3")));
  EXPECT_EQ(text_of(CTRL_CHAT_LOG), gbk("我:hi\r\n阿砾:ok\r\n我:hi\r\n阿砾:ok\r\n"));
}

TEST_F(VoiceTurnTest, TheChatLogGrowsByTwoLinesATurnAndNeverShowsTheAnswersFirstByte) {
  struct Case {
    std::string recognition_reply;  // UTF-8
    std::string answer;             // UTF-8
    std::string lines;              // GBK
  };
  // A reply with no result logs an empty sentence, one with a nonzero err_no logs 识别错误, and an
  // answer of one byte or none logs an empty answer.
  const Case cases[] = {
      {recognition_reply("hi"), "Xok", gbk("我:hi\r\n阿砾:ok\r\n")},
      {R"({"err_no":0,"sn":"1"})", "X", gbk("我:\r\n阿砾:\r\n")},
      {recognition_reply("你好"), "", gbk("我:你好\r\n阿砾:\r\n")},
      // The answer's first byte is the first half of 你 (C4 E3).
      {recognition_reply("a"), "你好", gbk("我:a\r\n阿砾:") + "\xE3\xBA\xC3\r\n"},
      {R"({"err_no":3301,"sn":"1"})", "Xagain", gbk("我:识别错误\r\n阿砾:again\r\n")},
  };
  // The log accumulates, so each case checks the whole text after its turn, with two lines added
  // per turn.
  GbkText log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recognition_reply + " / " + c.answer);
    speech.handle("//server_api", answering(c.recognition_reply));
    chat.handle("/api.php", answering(c.answer, "text/plain"));
    turn();
    log += c.lines;
    EXPECT_EQ(text_of(CTRL_CHAT_LOG), log);
  }
}

TEST_F(VoiceTurnTest, ANestedPressDuringTheTypingLeavesTheLabelHiddenAtTheEnd) {
  speech.handle("//server_api", answering(recognition_reply("abc")));
  // When the typing label first reads a, a press is queued into the running turn.
  at_first_dispatch_where([] { return text_of(CTRL_TYPING_LABEL) == "a"; }, press);

  turn();

  // The press emptied the label; the turn typed the rest into it, hidden.
  EXPECT_EQ(text_of(CTRL_TYPING_LABEL), "bc");
  EXPECT_FALSE(shown(CTRL_TYPING_LABEL, PROP_LABEL_VISIBLE));
  // The nested press left the button showing its listening text, and the end of the turn does not
  // change it back.
  EXPECT_EQ(text_of(CTRL_TALK_BUTTON), gbk("正在听音"));
  // The turn still ends as always: indicator hidden, log back, its two lines added.
  EXPECT_FALSE(shown(CTRL_LISTENING_PICTURE));
  EXPECT_EQ(left_of(CTRL_CHAT_LOG), 24);
  EXPECT_EQ(text_of(CTRL_CHAT_LOG), gbk("我:abc\r\n阿砾:ok\r\n"));
}

TEST_F(VoiceTurnTest, ANestedReleaseDuringTheSecondTokenRequestRunsAWholeTurnFirst) {
  // The outer turn's answer, then the inner turn's.
  auto asked = std::make_shared<int>(0);
  // The first call answers Xouter and later ones Xinner; the outer turn asks the chat robot before
  // its second token request, so it gets the first answer.
  chat.handle("/api.php", [asked](const httplib::Request&, httplib::Response& response) {
    response.set_content(++*asked == 1 ? "Xouter" : "Xinner", "text/plain");
  });
  // The second token request belongs to the outer turn, just before synthesis; the release queued
  // there runs a complete inner turn.
  at_first_dispatch_where([this] { return speech_requests_to("/oauth") == 2; }, release);

  turn();

  // Both turns made their two token requests and one synthesis request each.
  EXPECT_EQ(speech_requests_to("/oauth"), 4u);
  EXPECT_EQ(speech_requests_to("/text2audio"), 2u);
  // The inner turn's file stays; the outer turn drew the next number.
  EXPECT_EQ(test::read_file(on_drive_d("1041.mp3")), kAudio);
  EXPECT_EQ(test::read_file(on_drive_d("1449.mp3")), kAudio);
  EXPECT_EQ(reply_audio_number, 1449);
  // The inner turn finishes first, so its lines come before the outer turn's.
  EXPECT_EQ(text_of(CTRL_CHAT_LOG), gbk("我:hi\r\n阿砾:inner\r\n我:hi\r\n阿砾:outer\r\n"));
}

// One moment at which the window closes mid-turn, together with the request counts expected
// afterwards.
struct ClosingCase {
  const char* moment;
  // The window closes at the first dispatch where the speech service has seen this many
  // requests and the typing label holds this text.
  std::size_t speech_seen;
  const char* typed;
  // A release arrives first, inside the outer turn's first token request.
  bool nested_turn;
  // Requests each service has seen by the end; nothing more is sent after the close.
  std::size_t speech_requests;
  std::size_t chat_requests;
};

// Names the case by its moment in failure messages.
void PrintTo(const ClosingCase& c, std::ostream* out) { *out << c.moment; }

class VoiceTurnClosingTest : public VoiceTurnTest,
                             public testing::WithParamInterface<ClosingCase> {};

// Once the window is gone the turn sends nothing more, draws no number and writes no reply
// file; the program then ends as after any close.
TEST_P(VoiceTurnClosingTest, AWindowClosedWhileTheTurnLetsEventsRunEndsTheTurn) {
  const ClosingCase& c = GetParam();
  test::write_file(on_drive_d("0.mp3"), "before");
  // Starts as true when no nested turn is wanted, so the release branch never fires.
  auto released = std::make_shared<bool>(!c.nested_turn);
  auto closed = std::make_shared<bool>(false);
  set_process_events_observer([this, &c, released, closed] {
    const std::size_t seen = speech.requests().size();
    // In the nested case the release is queued at the outer turn's first token request; the close
    // then waits for its own condition.
    if (!*released && seen == 1) {
      *released = true;
      QTimer::singleShot(0, release);
    } else if (!*closed && seen == c.speech_seen && text_of(CTRL_TYPING_LABEL) == c.typed) {
      *closed = true;
      // Closed through the widget on a zero timer, like a click delivered during the turn.
      QTimer::singleShot(0, [] { window_widget(WINDOW_MAIN)->close(); });
    }
  });

  turn();

  EXPECT_FALSE(window_is_loaded(WINDOW_MAIN));
  EXPECT_EQ(speech.requests().size(), c.speech_requests);
  EXPECT_EQ(chat.requests().size(), c.chat_requests);
  // The turn stopped before drawing a reply number.
  EXPECT_EQ(reply_audio_number, 0);
  EXPECT_FALSE(std::filesystem::exists(on_drive_d("1041.mp3")));
  // The generator was never used, so its next draw is still the first one from seed 1, 1041.
  EXPECT_EQ(random_int(REPLY_NUMBER_MIN, REPLY_NUMBER_MAX), 1041);
}

INSTANTIATE_TEST_SUITE_P(Moments, VoiceTurnClosingTest,
                         testing::Values(ClosingCase{"FirstTokenRequest", 1, "", false, 1, 0},
                                         ClosingCase{"Typing", 2, "h", false, 2, 0},
                                         ClosingCase{"SecondTokenRequest", 3, "hi", false, 3, 1},
                                         // Both the nested turn and the outer one stop.
                                         ClosingCase{"NestedTurnsTokenRequest", 2, "", true, 2, 0}),
                         [](const testing::TestParamInfo<ClosingCase>& info) {
                           // Each instantiated test is named after its moment.
                           return std::string(info.param.moment);
                         });

}  // namespace
}  // namespace lilan
