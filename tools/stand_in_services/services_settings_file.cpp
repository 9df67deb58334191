/*
 * Builds the settings file from running StandInServices as nine name=value lines: endpoints from
 * its URLs, credentials from its config, and the CA file. The file is then written with owner-only
 * access. Every value is checked before anything is written, so one value that could not be read
 * back as written leaves the file untouched and returns false.
 */
#include "stand_in_services/services_settings_file.h"

#include <string>
#include <string_view>
#include <utility>

#include "stand_in_services/private_file.h"
#include "stand_in_services/service_settings.h"

namespace lilan::tools {

namespace {

// The program reads a value as the rest of its line with the blanks around it dropped.
bool plain_ini_value(std::string_view value) {
  // A value fails if it holds CR, LF or NUL, or starts or ends with a space or tab, since reading
  // would cut or trim it. The explicit length 3 is what puts the NUL in the set. For example, "
  // key" fails and "a b" passes.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos &&
         (value.empty() ||
          (value.find_first_of(" \t") != 0 && value.find_last_of(" \t") != value.size() - 1));
}

}  // namespace

bool write_services_settings(const std::filesystem::path& path, const StandInServices& services) {
  // The config is copied once here, and the array's order is the order of lines in the file.
  const StandInConfig config = services.config();
  const std::pair<std::string_view, std::string> settings[] = {
      {"SPEECH_TOKEN_ENDPOINT", services.token_url()},
      {"SPEECH_RECOGNITION_ENDPOINT", services.recognition_url()},
      {"SPEECH_SYNTHESIS_ENDPOINT", services.synthesis_url()},
      {"SPEECH_CLIENT_ID", config.client_id},
      {"SPEECH_CLIENT_SECRET", config.client_secret},
      {"CHAT_ROBOT_ENDPOINT", services.chat_url()},
      {"CHAT_API_KEY", config.chat_api_key},
      {"CHAT_API_SECRET", config.chat_api_secret},
      {kCaFileSetting, StandInServices::certificate_file().string()},
  };
  std::string text;
  for (const auto& [name, value] : settings) {
    if (!plain_ini_value(value)) return false;
    text += std::string(name) + "=" + value + "\n";
  }
  return write_private_file(path, text, PrivateWrite::replace);
}

}  // namespace lilan::tools
