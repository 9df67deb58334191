#include "app/speech_client.h"

#include <array>
#include <cstdint>

#include "app/listening_indicator.h"
#include "app/main_window_watch.h"
#include "app/percent_encoding.h"
#include "app/settings.h"
#include "app/speech_token.h"
#include "platform/files.h"
#include "platform/gbk_bytes.h"
#include "script/json_document.h"
#include "text/text_ops.h"
#include "text/value_conversion.h"
#include "web/code_page_wininet.h"
#include "web/fetch_wininet.h"
#include "web/request_method.h"

namespace lilan {
namespace {

constexpr std::array<std::string_view, 5> kRecognitionFormats = {"pcm", "wav", "opus", "amr",
                                                                 "x-flac"};
constexpr std::array<std::string_view, 3> kRecognitionLanguages = {"zh", "ct", "en"};
constexpr std::string_view kDefaultRecognitionLanguage = "zh";
constexpr std::string_view kFullWidthComma = "\xA3\xAC";

bool is_one_of(std::string_view value, const auto& accepted) {
  for (const std::string_view candidate : accepted) {
    if (text_compare(value, candidate) == 0) return true;
  }
  return false;
}

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The number of the reply's "err_no" member; -1 when there is none. Only the member's value
// counts: the same digits in a sentence or a serial number are not a service code.
std::int32_t service_code(std::string_view reply) {
  constexpr std::string_view kMember = "\"err_no\"";
  const std::size_t found = reply.find(kMember);
  if (found == std::string_view::npos) return -1;
  std::size_t i = found + kMember.size();
  while (i < reply.size() && is_json_space(reply[i])) ++i;
  if (i == reply.size() || reply[i] != ':') return -1;
  ++i;
  while (i < reply.size() && is_json_space(reply[i])) ++i;
  std::int64_t code = -1;
  for (; i < reply.size() && reply[i] >= '0' && reply[i] <= '9'; ++i) {
    code = (code < 0 ? 0 : code) * 10 + (reply[i] - '0');
    if (code > 1'000'000) return -1;  // no code of ours is that long
  }
  return static_cast<std::int32_t>(code);
}

// The bytes of the GBK character at `at`: a lead byte takes the byte after it along.
std::size_t character_length(std::string_view text, std::size_t at) {
  const bool pair = platform::is_gbk_lead_byte(static_cast<unsigned char>(text[at]));
  return pair && at + 1 < text.size() ? 2 : 1;
}

// The first candidate of the result list: from the start marker (ASCII case ignored) to its
// closing quote mark, one trailing full-width comma dropped. The reply is GBK, whose second
// bytes may look like a backslash, so it is walked character by character; escapes stay as
// they were sent. "" without the marker or the closing quote.
GbkText first_candidate(const GbkText& reply) {
  const std::int32_t found = text_find(reply, RECOGNITION_RESULT_START, 1, true);
  if (found == -1) return "";
  const std::size_t begin = static_cast<std::size_t>(found - 1) + RECOGNITION_RESULT_START.size();
  std::size_t last_character = std::string::npos;
  for (std::size_t i = begin; i < reply.size();) {
    const auto byte = static_cast<unsigned char>(reply[i]);
    if (byte == '"') {
      GbkText sentence = reply.substr(begin, i - begin);
      if (last_character != std::string::npos &&
          std::string_view(reply).substr(last_character, i - last_character) == kFullWidthComma) {
        sentence.resize(last_character - begin);
      }
      return sentence;
    }
    last_character = i;
    // An escape covers the whole character after it, which may be a double-byte one.
    if (byte == '\\' && i + 1 < reply.size()) ++i;
    i += character_length(reply, i);
  }
  return "";
}

}  // namespace

GbkText recognise_recording() {
  const MainWindowWatch watch;
  JsonDocument document;
  document.init();
  show_listening_indicator();
  const GbkText token = fetch_speech_token(document);
  if (watch.window_closed()) return "";
  return recognise_speech_file(token, GbkText(RECORDING_PATH), "wav",
                               GbkText(kDefaultRecognitionLanguage));
}

GbkText recognise_speech_file(const GbkText& token, const GbkText& path, const GbkText& format,
                              OptionalArg<GbkText> language) {
  if (!is_one_of(format, kRecognitionFormats)) return GbkText(RECOGNITION_BAD_FORMAT_TEXT);
  const GbkText chosen_language = language.value_or(GbkText(kDefaultRecognitionLanguage));
  if (!is_one_of(chosen_language, kRecognitionLanguages)) {
    return GbkText(RECOGNITION_BAD_LANGUAGE_TEXT);
  }

  // The token comes from outside, so it cannot be let add keys to the query.
  const GbkText url =
      text_concat(system_settings().speech_recognition_endpoint, "?lan=", chosen_language,
                  "&cuid=", SPEECH_CUID, "&token=", percent_encode_unreserved(token));
  // The size is a parameter of the one Content-Type line, taken before the file is read.
  GbkText headers = text_concat("Content-Type:audio/wav;rate=8000;Content-length=",
                                value_to_text(platform::file_size(path)));
  ByteSet body = platform::file_read_all(path);
  const ByteSet reply_bytes =
      fetch_wininet({.url = url, .method = METHOD_POST, .headers = &headers, .body_bytes = &body});
  const GbkText reply = utf8_text_to_gbk(value_to_text(reply_bytes));

  const std::int32_t code = service_code(reply);
  if (code >= RECOGNITION_FIRST_ERROR_CODE &&
      code < RECOGNITION_FIRST_ERROR_CODE +
                 static_cast<std::int32_t>(std::size(RECOGNITION_ERROR_TEXTS))) {
    return GbkText(RECOGNITION_ERROR_TEXTS[code - RECOGNITION_FIRST_ERROR_CODE]);
  }
  return first_candidate(reply);
}

}  // namespace lilan
