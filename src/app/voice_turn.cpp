/*
 * Runs one press-and-hold voice turn. The press clears the typing label, moves the chat log out of
 * view so the listening indicator shows, and starts recording. The release saves the recording,
 * has it recognised and typed out, asks the chat robot, synthesises the answer, plays the reply
 * file and logs both lines. After each step that lets events run, a MainWindowWatch check ends the
 * turn if the window has closed.
 */
#include "app/voice_turn.h"

#include <string_view>

#include "app/chat_client.h"
#include "app/listening_indicator.h"
#include "app/main_window_watch.h"
#include "app/reply_audio_number.h"
#include "app/speech_client.h"
#include "app/speech_synthesis.h"
#include "app/typing_effect.h"
#include "app/window_ids.h"
#include "platform/runtime/controls.h"
#include "platform/runtime/media_controls.h"
#include "text/text_ops.h"

namespace lilan {
namespace {

using platform::control_get_text;
using platform::control_set_property;
using platform::PROP_LABEL_VISIBLE;
using platform::PROP_LEFT;
using platform::PROP_TEXT;

// One channel at 8000 Hz with 16-bit samples: the format the recording is saved in as WAV.
constexpr std::int32_t RECORD_CHANNELS = 1;
constexpr std::int32_t RECORD_SAMPLE_RATE = 8000;
constexpr std::int32_t RECORD_BITS = 16;
constexpr std::string_view TALK_CAPTION_LISTENING = "\xD5\xFD\xD4\xDA\xCC\xFD\xD2\xF4";  // 正在听音
constexpr std::int32_t CHAT_LOG_LEFT = 24;
// Far off the window's left edge, which uncovers the listening indicator the chat log lies over.
constexpr std::int32_t CHAT_LOG_HIDDEN_LEFT = -100000000;
constexpr std::string_view CHAT_PREFIX_USER = "\xCE\xD2:";           // 我:
constexpr std::string_view CHAT_PREFIX_ROBOT = "\xB0\xA2\xC0\xF9:";  // 阿砾:
// The answer's first byte is never shown.
constexpr std::int32_t ANSWER_SHOWN_FROM = 2;
// Large enough that text_mid returns the whole rest of the answer.
constexpr std::int32_t ANSWER_SHOWN_LENGTH = 10000000;

void append_to_chat_log(std::string_view prefix, std::string_view line) {
  const GbkText log = control_get_text(WINDOW_MAIN, CTRL_CHAT_LOG, PROP_TEXT);
  control_set_property(WINDOW_MAIN, CTRL_CHAT_LOG, PROP_TEXT,
                       text_concat(log, prefix, line, "\r\n"));
}

}  // namespace

void handle_talk_button_press(std::int32_t /*position*/, std::int32_t /*key_state*/) {
  control_set_property(WINDOW_MAIN, CTRL_TYPING_LABEL, PROP_TEXT, GbkText());
  control_set_property(WINDOW_MAIN, CTRL_TYPING_LABEL, PROP_LABEL_VISIBLE, false);
  control_set_property(WINDOW_MAIN, CTRL_CHAT_LOG, PROP_LEFT, CHAT_LOG_HIDDEN_LEFT);
  control_set_property(WINDOW_MAIN, CTRL_TALK_BUTTON, PROP_TEXT, GbkText(TALK_CAPTION_LISTENING));
  show_listening_indicator();
  platform::recorder_set_format(WINDOW_MAIN, CTRL_RECORDER, RECORD_CHANNELS, RECORD_SAMPLE_RATE,
                                RECORD_BITS);
  platform::recorder_start(WINDOW_MAIN, CTRL_RECORDER);
  // Stops any reply still playing from the previous turn.
  platform::player_stop(WINDOW_MAIN, CTRL_MEDIA_PLAYER);
}

void handle_talk_button_release(std::int32_t /*position*/, std::int32_t /*pressed_element*/) {
  const MainWindowWatch watch;
  control_set_property(WINDOW_MAIN, CTRL_TALK_BUTTON, PROP_TEXT, GbkText(TALK_CAPTION_IDLE));
  platform::recorder_stop(WINDOW_MAIN, CTRL_RECORDER);
  // Saved to RECORDING_PATH, the file that recognise_recording reads.
  platform::recorder_save_wav(WINDOW_MAIN, CTRL_RECORDER, GbkText(RECORDING_PATH), true);

  // The token requests and the typing let events run, the window's close among them.
  const GbkText sentence = recognise_recording();
  if (watch.window_closed()) return;
  control_set_property(WINDOW_MAIN, CTRL_TYPING_LABEL, PROP_LABEL_VISIBLE, true);
  type_text_into_control(WINDOW_MAIN, CTRL_TYPING_LABEL, sentence);
  if (watch.window_closed()) return;

  const GbkText answer = ask_chat_robot(sentence);
  // synthesise_reply draws the new reply_audio_number that reply_audio_path reads below.
  synthesise_reply(answer);
  if (watch.window_closed()) return;

  platform::player_open(WINDOW_MAIN, CTRL_MEDIA_PLAYER, reply_audio_path(reply_audio_number));
  platform::player_play(WINDOW_MAIN, CTRL_MEDIA_PLAYER, -1);
  hide_listening_indicator();
  control_set_property(WINDOW_MAIN, CTRL_CHAT_LOG, PROP_LEFT, CHAT_LOG_LEFT);
  append_to_chat_log(CHAT_PREFIX_USER, sentence);
  // With the first byte dropped, an answer xOK is logged after the robot's prefix as OK.
  append_to_chat_log(CHAT_PREFIX_ROBOT, text_mid(answer, ANSWER_SHOWN_FROM, ANSWER_SHOWN_LENGTH));
}

}  // namespace lilan
