/*
 * Turns the chat robot's answer into a reply audio file. synthesise_reply fetches a token and
 * hands the answer to synthesise_speech, which percent-encodes the text and the token into a POST
 * form for the synthesis service; the bytes that come back are written under a newly drawn
 * reply_audio_number. That shared number links the file written here to the one the voice turn
 * then opens, and the previous number's file is deleted first.
 */
#include "app/speech_synthesis.h"

#include "app/main_window_watch.h"
#include "app/percent_encoding.h"
#include "app/reply_audio_number.h"
#include "app/settings.h"
#include "app/speech_client.h"
#include "app/speech_token.h"
#include "platform/encoding_convert.h"
#include "platform/files.h"
#include "platform/runtime/random.h"
#include "script/json_document.h"
#include "text/byte_set_ops.h"
#include "text/text_ops.h"
#include "text/value_conversion.h"
#include "web/fetch_wininet.h"
#include "web/marker_texts.h"
#include "web/request_method.h"

namespace lilan {

GbkText reply_audio_path(std::int32_t number) {
  return text_concat("D:\\", value_to_text(number), ".mp3");
}

void synthesise_reply(const GbkText& answer) {
  const MainWindowWatch watch;
  JsonDocument document;
  document.init();
  // The player may still hold the file open, or it may never have existed (number 0).
  remove_file(reply_audio_path(reply_audio_number));
  const GbkText token = fetch_speech_token(document);
  // The token request runs window events, so a close during it ends the reply here, with no number
  // drawn and no file written.
  if (watch.window_closed()) return;
  const ByteSet audio = synthesise_speech(token, answer, TTS_REPLY_SPEED, TTS_REPLY_PITCH,
                                          TTS_REPLY_VOLUME, TTS_REPLY_PERSON);
  // The number changes only after synthesis, so until this line reply_audio_number still names the
  // file deleted above.
  reply_audio_number = platform::random_int(REPLY_NUMBER_MIN, REPLY_NUMBER_MAX);
  platform::file_write_all(reply_audio_path(reply_audio_number), audio);
}

ByteSet synthesise_speech(const GbkText& token, const GbkText& text,
                          OptionalArg<std::int32_t> speed, OptionalArg<std::int32_t> pitch,
                          OptionalArg<std::int32_t> volume, OptionalArg<std::int32_t> voice) {
  const std::int32_t spd = speed.value_or(TTS_DEFAULT_SPEED);
  const std::int32_t pit = pitch.value_or(TTS_DEFAULT_PITCH);
  const std::int32_t vol = volume.value_or(TTS_DEFAULT_VOLUME);
  const std::int32_t per = voice.value_or(TTS_DEFAULT_PERSON);
  // Any of the four above 9, say a volume of 10, returns the four bytes of 505 in place of audio.
  if (spd > TTS_PARAM_MAX || pit > TTS_PARAM_MAX || vol > TTS_PARAM_MAX || per > TTS_PARAM_MAX) {
    return value_to_bytes(TTS_RESULT_BAD_PARAMETER);
  }
  if (text_length(text) > TTS_TEXT_LIMIT) return value_to_bytes(TTS_RESULT_TEXT_TOO_LONG);

  // The token comes from outside, so it cannot be let add keys to the form.
  const GbkText form = text_concat(
      text_concat("tex=", url_encode_utf8(text), "&lan=zh&tok=", percent_encode_unreserved(token),
                  "&ctp=1&cuid=", SPEECH_CUID),
      "&spd=", value_to_text(spd), "&pit=", value_to_text(pit), "&vol=", value_to_text(vol),
      "&per=", value_to_text(per));
  const ByteSet reply = fetch_wininet({.url = system_settings().speech_synthesis_endpoint,
                                       .method = METHOD_POST,
                                       .data = std::string_view(form)});

  const GbkText reply_text = value_to_text(reply);
  // A reply without the err_no marker is taken as audio. One ending in ...","err_no":502} gives
  // back the bytes of "502" instead.
  if (text_find(reply_text, TTS_ERROR_MARKER) == -1) return reply;
  return value_to_bytes(text_between(reply_text, TTS_ERROR_TEXT_START, TTS_ERROR_TEXT_END));
}

GbkText url_encode_utf8(const GbkText& text) {
  const ByteSet utf8 = platform::encoding_convert(value_to_bytes(text), "GBK", "UTF-8");
  GbkText encoded;
  for (const std::uint8_t byte : utf8) {
    const GbkText digits = int_to_hex_text(byte);
    // A byte below 16 yields a single hex digit, so a 0 is put before it to keep every escape
    // three characters long.
    encoded += byte < 16 ? text_concat("%0", digits) : text_concat("%", digits);
  }
  return encoded;
}

void remove_file(const GbkText& path) { win32::DeleteFileA(path); }

}  // namespace lilan
