#include "stand_in_settings/user_settings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>

#include "app/settings.h"
#include "app/settings_file.h"
#include "platform/config.h"
#include "platform/encoding_convert.h"
#include "stand_in_services/private_file.h"

namespace lilan::tools {
namespace {

std::vector<Service> unconfigured_in(const SystemSettings& settings) {
  std::vector<Service> services;
  if (!speech_service_configured(settings)) services.push_back(Service::speech_service);
  if (!chat_robot_configured(settings)) services.push_back(Service::chat_robot);
  return services;
}

bool stood_in(const std::vector<Service>& services, Service service) {
  return std::find(services.begin(), services.end(), service) != services.end();
}

bool supplied_by(const std::vector<Service>& services, std::string_view name) {
  return std::any_of(services.begin(), services.end(), [name](Service service) {
    const auto names = service_setting_names(service);
    return std::find(names.begin(), names.end(), name) != names.end();
  });
}

// A setting as the file holds it: the system's texts are GBK here, UTF-8 there. A value read
// from one line, blanks trimmed, reads back as the same value.
std::string file_value(const SettingsKey& key) {
  if (const auto* field = std::get_if<std::string platform::PlatformConfig::*>(&key.field)) {
    return platform::platform_config().*(*field);
  }
  const GbkText& gbk = system_settings().*std::get<GbkText SystemSettings::*>(key.field);
  const ByteSet utf8 = platform::encoding_convert(ByteSet(gbk.begin(), gbk.end()), "GBK", "UTF-8");
  return std::string(utf8.begin(), utf8.end());
}

// A certificate file's text, ending in a line end; nothing, and why, when it is not a regular
// file or cannot be read. A FIFO would hold its reader for ever.
std::optional<std::string> certificates_in(const std::filesystem::path& path,
                                           std::string& problem) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    problem = error ? error.message() : "not a regular file";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problem = std::strerror(errno);
    return std::nullopt;
  }
  std::string text{std::istreambuf_iterator<char>(in), {}};
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

// The user's CA file and the stand-in services' certificate in one file next to the services'
// settings, for the program to trust both. A user's file that cannot be read is named, and
// the stand-in speech service still works: the services' file already trusts its certificate.
std::string trust_both(const std::filesystem::path& services_file, const std::string& stand_in_ca,
                       const std::string& user_ca, std::string& kept) {
  std::string problem;
  const auto stand_in = certificates_in(stand_in_ca, problem);
  if (!stand_in) return "Could not read the stand-in services' certificate " + stand_in_ca;
  const auto user = certificates_in(user_ca, problem);
  if (!user) {
    std::cerr << kCaFileSetting << " \"" << user_ca << "\" cannot be read (" << problem
              << "): only the stand-in speech service's certificate is trusted\n";
    return {};
  }
  const std::filesystem::path both = services_file.parent_path() / "tls-ca.pem";
  if (!write_private_file(both, *user + *stand_in, PrivateWrite::replace)) {
    return "Could not write " + both.string();
  }
  kept += std::string(kCaFileSetting) + "=" + both.string() + "\n";
  return {};
}

}  // namespace

std::vector<Service> unconfigured_services() {
  read_settings_file(settings_file_path());
  return unconfigured_in(system_settings());
}

std::string keep_user_settings(const std::filesystem::path& file) {
  const std::filesystem::path services_file = std::filesystem::absolute(file);
  // The stand-in services' certificate, as their file names it.
  read_settings_file(services_file);
  const std::string stand_in_ca = platform::platform_config().tls_ca_file;

  load_settings_file();
  const std::vector<Service> services = unconfigured_in(system_settings());
  const bool speech_stood_in = stood_in(services, Service::speech_service);
  std::string kept;
  for (const SettingsKey& key : settings_keys()) {
    if (supplied_by(services, key.name)) continue;
    // The stand-in speech service's certificate stays trusted; the user's CA joins it below.
    if (key.name == kCaFileSetting && speech_stood_in) continue;
    kept += std::string(key.name) + "=" + file_value(key) + "\n";
  }
  const std::string user_ca = platform::platform_config().tls_ca_file;
  if (speech_stood_in && !user_ca.empty()) {
    if (std::string problem = trust_both(services_file, stand_in_ca, user_ca, kept);
        !problem.empty()) {
      return problem;
    }
  }
  if (!write_private_file(services_file, kept, PrivateWrite::append)) {
    return "Could not write the settings file " + file.string();
  }
  return {};
}

}  // namespace lilan::tools
