#include "stand_in_services/services_settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lilan::tools {

namespace {

// The program reads a value as the rest of its line with the blanks around it dropped.
bool plain_ini_value(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos &&
         (value.empty() ||
          (value.find_first_of(" \t") != 0 && value.find_last_of(" \t") != value.size() - 1));
}

}  // namespace

bool write_services_settings(const std::filesystem::path& path, const StandInServices& services) {
  const StandInConfig config = services.config();
  const std::vector<std::pair<std::string_view, std::string>> settings = {
      {"SPEECH_TOKEN_ENDPOINT", services.token_url()},
      {"SPEECH_RECOGNITION_ENDPOINT", services.recognition_url()},
      {"SPEECH_SYNTHESIS_ENDPOINT", services.synthesis_url()},
      {"SPEECH_CLIENT_ID", config.client_id},
      {"SPEECH_CLIENT_SECRET", config.client_secret},
      {"CHAT_ROBOT_ENDPOINT", services.chat_url()},
      {"CHAT_API_KEY", config.chat_api_key},
      {"CHAT_API_SECRET", config.chat_api_secret},
      {"tls_ca_file", StandInServices::certificate_file().string()},
  };
  std::string text;
  for (const auto& [name, value] : settings) {
    if (!plain_ini_value(value)) return false;
    text += std::string(name) + "=" + value + "\n";
  }

  // An existing file keeps its inode but loses any wider mode before the secrets go in.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool written = fchmod(fd, 0600) == 0;
  std::string_view left = text;
  while (written && !left.empty()) {
    const ssize_t n = write(fd, left.data(), left.size());
    if (n <= 0) {
      written = false;
    } else {
      left.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  return close(fd) == 0 && written;
}

}  // namespace lilan::tools
