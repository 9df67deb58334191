/*
 * Holds the fixed setting names for each service's endpoints and credentials, and the word ./run
 * uses for each service.
 */
#include "stand_in_services/service_settings.h"

#include <array>

namespace lilan::tools {
namespace {

constexpr std::array<std::string_view, 5> kSpeechServiceNames = {
    "SPEECH_TOKEN_ENDPOINT", "SPEECH_RECOGNITION_ENDPOINT", "SPEECH_SYNTHESIS_ENDPOINT",
    "SPEECH_CLIENT_ID",      "SPEECH_CLIENT_SECRET",
};

constexpr std::array<std::string_view, 3> kChatRobotNames = {
    "CHAT_ROBOT_ENDPOINT",
    "CHAT_API_KEY",
    "CHAT_API_SECRET",
};

}  // namespace

std::span<const std::string_view> service_setting_names(Service service) {
  // Every service except the speech service gets the chat robot's three names.
  if (service == Service::speech_service) return kSpeechServiceNames;
  return kChatRobotNames;
}

std::string_view service_word(Service service) {
  // Returns literals, so the view stays valid for the program's whole run.
  return service == Service::speech_service ? "speech-service" : "chat-robot";
}

}  // namespace lilan::tools
