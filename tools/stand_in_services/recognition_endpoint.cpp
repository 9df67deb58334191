#include "stand_in_services/recognition_endpoint.h"

#include <random>
#include <vector>

#include "platform/ascii_text.h"
#include "sound/wav_audio.h"
#include "stand_in_services/form_fields.h"
#include "stand_in_services/json_text.h"
#include "stand_in_services/same_credential.h"

namespace lilan::tools {

namespace {

constexpr std::string_view kFullWidthComma = "\xEF\xBC\x8C";

// Serial numbers in letters only, so that no reply carries a service code by accident.
std::string serial_number() {
  std::random_device random;
  std::uniform_int_distribution<int> letter('a', 'z');
  std::string serial = "stand-in-";
  for (int i = 0; i < 12; ++i) serial += static_cast<char>(letter(random));
  return serial;
}

std::string_view error_message(int number) {
  switch (number) {
    case 3300:
      return "parameter error.";
    case 3301:
      return "speech quality error.";
    case 3302:
      return "authentication failed.";
    case 3303:
      return "server error.";
    case 3304:
      return "request limit exceeded.";
    default:
      // Numbers outside 3300 to 3304, such as a configured one, get this generic message.
      return "error.";
  }
}

void answer_error(httplib::Response& response, int number) {
  response.set_content("{\"err_msg\":" + json_string(error_message(number)) + ",\"err_no\":" +
                           std::to_string(number) + ",\"sn\":" + json_string(serial_number()) + "}",
                       "application/json");
}

// The sample rate that "audio/wav;rate=<r>;Content-length=<n>" declares, when the line is
// of that form and n is the body's size; 0 otherwise.
int declared_rate(const httplib::Request& request) {
  // Two or more Content-Type headers, or none, give 0.
  if (request.get_header_value_count("Content-Type") != 1) return 0;
  const std::string line = request.get_header_value("Content-Type");
  std::string_view value = line;
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t end = value.find(';');
    // Empty parts are kept. For example, "audio/wav;;rate=8000" gives three parts, and the empty
    // one has no '=' and fails below.
    parts.push_back(platform::trim_blanks(value.substr(0, end)));
    if (end == std::string_view::npos) break;
    value.remove_prefix(end + 1);
  }
  // Exactly three parts are required, so a missing or extra parameter gives 0. The type and
  // parameter names are compared in lowercase, but values are compared as written.
  if (parts.size() != 3 || platform::ascii_lowercase(parts[0]) != "audio/wav") return 0;
  int rate = 0;
  bool length_matches = false;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::size_t equals = parts[i].find('=');
    if (equals == std::string_view::npos) return 0;
    const std::string name = platform::ascii_lowercase(parts[i].substr(0, equals));
    const std::string_view number = parts[i].substr(equals + 1);
    // Only the exact texts "8000" and "16000" set a rate. "08000" or any other rate leaves 0, so
    // the request gets 3300.
    if (name == "rate" && (number == "8000" || number == "16000")) {
      rate = number == "8000" ? 8000 : 16000;
    } else if (name == "content-length") {
      // The number must be the body's size written in decimal; for example, a 32044-byte body
      // needs Content-length=32044.
      length_matches = number == std::to_string(request.body.size());
    }
  }
  return length_matches ? rate : 0;
}

}  // namespace

void answer_recognition_request(const StandInConfig& config, SpeechRecogniser& recogniser,
                                const httplib::Request& request, httplib::Response& response) {
  const auto fields = parse_form(query_of(request.target));
  // The token is checked before anything else, so a wrong token gets 3302 even when an error is
  // configured or the request is malformed.
  if (!fields || !same_credential(form_value(*fields, "token").value_or(""), config.access_token)) {
    return answer_error(response, 3302);
  }
  // A configured error is returned without checking the rest of the request.
  if (config.recognition_error) return answer_error(response, *config.recognition_error);

  const auto language = form_value(*fields, "lan");
  const bool known_language = language == "zh" || language == "ct" || language == "en";
  const int rate = declared_rate(request);
  const auto audio = read_wav(request.body);
  if (request.method != "POST" || !known_language ||
      form_value(*fields, "cuid").value_or("").empty() || rate == 0 || !audio ||
      audio->channels != 1 || audio->sample_rate != rate) {
    return answer_error(response, 3300);
  }

  std::string words;
  if (config.recognition_words) {
    words = *config.recognition_words;
  } else {
    // The recogniser always receives 16000 Hz samples: an 8000 Hz recording is doubled first.
    words = recogniser.recognise(rate == 8000 ? upsample_twice(audio->samples) : audio->samples);
  }
  // Empty words, including configured empty words, give 3301.
  if (words.empty()) return answer_error(response, 3301);
  response.set_content("{\"corpus_no\":" + json_string(serial_number()) +
                           ",\"err_msg\":\"success.\",\"err_no\":0,\"result\":[" +
                           json_string(words + std::string(kFullWidthComma)) +
                           "],\"sn\":" + json_string(serial_number()) + "}",
                       "application/json");
}

}  // namespace lilan::tools
