/*
 * Checks a synthesis request in a fixed order: the form's shape, then the token, then any
 * configured error, then each field's value, then the text. Audio is produced only after every
 * check passes, either the configured bytes or espeak-ng speech encoded as MP3. Errors are JSON
 * bodies, and the HTTP status is left unset, so the number appears only in err_no.
 */
#include "stand_in_services/synthesis_endpoint.h"

#include <array>
#include <charconv>

#include "stand_in_services/form_fields.h"
#include "stand_in_services/json_text.h"
#include "stand_in_services/same_credential.h"
#include "stand_in_services/speech_synthesiser.h"

namespace lilan::tools {

namespace {

constexpr std::array<std::string_view, 9> kFieldNames = {"tex", "lan", "tok", "ctp", "cuid",
                                                         "spd", "pit", "vol", "per"};

// Numbers outside 500 to 503, such as a configured 3000, get the message "error".
std::string_view error_message(int number) {
  switch (number) {
    case 500:
      return "Not supported input";
    case 501:
      return "Invalid parameter";
    case 502:
      return "Token verification failed";
    case 503:
      return "Synthesis server error";
    default:
      return "error";
  }
}

// With number_first false, 502 gives {"err_msg":"Token verification failed","err_no":502}.
void answer_error(httplib::Response& response, int number, bool number_first) {
  const std::string message = "\"err_msg\":" + json_string(error_message(number));
  const std::string code = "\"err_no\":" + std::to_string(number);
  response.set_content("{" + (number_first ? code + "," + message : message + "," + code) + "}",
                       "application/json");
}

// Exactly the nine fields, each once.
bool has_nine_fields(const FormFields& fields) {
  if (fields.size() != kFieldNames.size()) return false;
  for (const std::string_view name : kFieldNames) {
    if (form_count(fields, name) != 1) return false;
  }
  return true;
}

// A missing field reads as "", which from_chars rejects. The whole text must be a number in range:
// "5" and "05" pass, while " 5", "5x", "+5" and "-1" fail.
std::optional<int> number_in(const FormFields& fields, std::string_view name, int lowest,
                             int highest) {
  const std::string text = form_value(fields, name).value_or("");
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc{} || end != text.data() + text.size() || number < lowest ||
      number > highest) {
    return std::nullopt;
  }
  return number;
}

}  // namespace

void answer_synthesis_request(const StandInConfig& config, const httplib::Request& request,
                              httplib::Response& response) {
  const bool form_type =
      request.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded");
  const auto fields = parse_form(request.body);
  // A method other than POST, another Content-Type, a body that cannot be parsed, or the wrong set
  // of fields all give 501.
  if (request.method != "POST" || !form_type || !fields || !has_nine_fields(*fields)) {
    return answer_error(response, 501, false);
  }
  // tok is present exactly once here, because has_nine_fields checked it.
  if (!same_credential(*form_value(*fields, "tok"), config.access_token)) {
    return answer_error(response, 502, false);
  }
  // The configured error comes after the token check, so a wrong token still gets 502.
  if (config.synthesis_error) {
    return answer_error(response, *config.synthesis_error, config.synthesis_error_number_first);
  }

  const auto speed = number_in(*fields, "spd", 0, 9);
  const auto pitch = number_in(*fields, "pit", 0, 9);
  const auto volume = number_in(*fields, "vol", 0, 15);
  // per must be 0, 1, 3 or 4 (2 is refused below), yet the speech is always spoken with the cmn
  // voice whatever per says.
  const auto voice = number_in(*fields, "per", 0, 4);
  if (form_value(*fields, "lan") != "zh" || form_value(*fields, "ctp") != "1" ||
      form_value(*fields, "cuid").value_or("").empty() || !speed || !pitch || !volume || !voice ||
      *voice == 2) {
    return answer_error(response, 501, false);
  }
  const std::string text = *form_value(*fields, "tex");
  // An empty tex, or text that is not UTF-8 once the form is decoded, gives 500.
  if (text.empty() || !is_utf8(text)) return answer_error(response, 500, false);

  // Configured bytes skip both programs. Otherwise a failure in either espeak-ng or sox leaves
  // audio empty and gives 503.
  std::optional<std::string> audio = config.synthesis_audio;
  if (!audio) {
    const auto wav = speak_to_wav(
        text, SpeakingStyle{.voice = "cmn", .speed = *speed, .pitch = *pitch, .volume = *volume});
    if (wav) audio = encode_mp3(*wav);
  }
  if (!audio) return answer_error(response, 503, false);
  response.set_content(*audio, "audio/mp3");
}

}  // namespace lilan::tools
