#include "stand_in_services/services_settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <string_view>

namespace lilan::tools {

namespace {

constexpr std::array<std::string_view, 9> kNames = {
    "SPEECH_TOKEN_ENDPOINT",
    "SPEECH_RECOGNITION_ENDPOINT",
    "SPEECH_SYNTHESIS_ENDPOINT",
    "SPEECH_CLIENT_ID",
    "SPEECH_CLIENT_SECRET",
    "CHAT_ROBOT_ENDPOINT",
    "CHAT_API_KEY",
    "CHAT_API_SECRET",
    "tls_ca_file",
};

// The program reads a value as the rest of its line with the blanks around it dropped.
bool plain_ini_value(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos &&
         (value.empty() ||
          (value.find_first_of(" \t") != 0 && value.find_last_of(" \t") != value.size() - 1));
}

// Writes the text with `mode` (O_TRUNC or O_APPEND) into a file only its owner may read: an
// existing file keeps its inode but loses any wider mode before the secrets go in.
bool write_private(const std::filesystem::path& path, std::string_view text, int mode) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | mode | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool written = fchmod(fd, 0600) == 0;
  while (written && !text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = false;
    } else {
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  return close(fd) == 0 && written;
}

}  // namespace

std::span<const std::string_view> services_setting_names() { return kNames; }

bool write_services_settings(const std::filesystem::path& path, const StandInServices& services) {
  const StandInConfig config = services.config();
  // In the order of kNames.
  const std::array<std::string, kNames.size()> values = {
      services.token_url(),
      services.recognition_url(),
      services.synthesis_url(),
      config.client_id,
      config.client_secret,
      services.chat_url(),
      config.chat_api_key,
      config.chat_api_secret,
      StandInServices::certificate_file().string(),
  };
  std::string text;
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (!plain_ini_value(values[i])) return false;
    text += std::string(kNames[i]) + "=" + values[i] + "\n";
  }

  return write_private(path, text, O_TRUNC);
}

bool append_settings_lines(const std::filesystem::path& path, std::string_view lines) {
  return write_private(path, lines, O_APPEND);
}

}  // namespace lilan::tools
