// How the stand-in services behave: the credentials they accept, the token they issue, and
// what a test asks of each endpoint in place of the real work.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace lilan::tools {

struct StandInConfig {
  // The speech service's OAuth client and the token it issues.
  std::string client_id;
  std::string client_secret;
  std::string access_token;
  // The chat robot's key pair.
  std::string chat_api_key;
  std::string chat_api_secret;

  // Recognition: an error number (3300 to 3304) answered to every request with the right
  // token, or fixed UTF-8 words answered instead of recognising the recording.
  std::optional<int> recognition_error;
  std::optional<std::string> recognition_words;
  // Synthesis: an error number answered as error JSON to every well-formed request, with
  // err_no as its first member when asked; or fixed bytes answered instead of speech.
  std::optional<int> synthesis_error;
  bool synthesis_error_number_first = false;
  std::optional<std::string> synthesis_audio;
  // Chat: a fixed UTF-8 answer instead of the one built from the question.
  std::optional<std::string> chat_answer;

  // How long each endpoint waits before it answers.
  std::chrono::milliseconds token_delay{0};
  std::chrono::milliseconds recognition_delay{0};
  std::chrono::milliseconds synthesis_delay{0};
  std::chrono::milliseconds chat_delay{0};
};

// Fresh random credentials and token, in the forms the real services use.
StandInConfig random_stand_in_config();

}  // namespace lilan::tools
