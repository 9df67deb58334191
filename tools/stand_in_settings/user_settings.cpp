#include "stand_in_settings/user_settings.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "app/settings_file.h"
#include "platform/config.h"
#include "platform/encoding_convert.h"
#include "stand_in_services/private_file.h"
#include "stand_in_services/service_settings.h"

namespace lilan::tools {
namespace {

bool held_by_the_services(std::string_view name) {
  return name == kCaFileSetting ||
         std::any_of(std::begin(kServices), std::end(kServices), [name](Service service) {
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

}  // namespace

bool user_settings_hold_credentials() {
  read_settings_file(settings_file_path());
  return speech_service_configured(system_settings());
}

bool keep_user_settings(const std::filesystem::path& file) {
  load_settings_file();
  std::string text;
  for (const SettingsKey& key : settings_keys()) {
    if (held_by_the_services(key.name)) continue;
    text += std::string(key.name) + "=" + file_value(key) + "\n";
  }
  return write_private_file(file, text, PrivateWrite::append);
}

}  // namespace lilan::tools
