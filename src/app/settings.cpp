/*
 * Holds the table of settings keys, each tying a key name in the file to a member of
 * SystemSettings or PlatformConfig along with its default, and builds the program's one
 * SystemSettings from that table. The defaults are taken only from the table's SystemSettings
 * entries, and each configured check looks at a single field. system_settings creates the object
 * on its first call, so it holds the defaults until the settings file overwrites it.
 */
#include "app/settings.h"

#include <array>

namespace lilan {
namespace {

using platform::PlatformConfig;

// Every speech endpoint is HTTPS, so neither the secret nor the token crosses the network in
// the clear. The chat robot has no public service, so its endpoint has no default.
constexpr std::array<SettingsKey, 13> kKeys{{
    {"WELCOME_SITE_ADDRESS", &SystemSettings::welcome_site_address, "", "app: start-up (tray)"},
    {"SPEECH_TOKEN_ENDPOINT", &SystemSettings::speech_token_endpoint,
     "https://aip.baidubce.com/oauth/2.0/token", "app: speech-service client, synthesis"},
    {"SPEECH_RECOGNITION_ENDPOINT", &SystemSettings::speech_recognition_endpoint,
     "https://vop.baidu.com//server_api", "app: speech-service client"},
    {"SPEECH_SYNTHESIS_ENDPOINT", &SystemSettings::speech_synthesis_endpoint,
     "https://tsn.baidu.com/text2audio", "app: speech synthesis"},
    {"SPEECH_CLIENT_ID", &SystemSettings::speech_client_id, "",
     "app: speech-service client, synthesis"},
    {"SPEECH_CLIENT_SECRET", &SystemSettings::speech_client_secret, "",
     "app: speech-service client, synthesis"},
    {"CHAT_ROBOT_ENDPOINT", &SystemSettings::chat_robot_endpoint, "", "app: chat-robot client"},
    {"CHAT_API_KEY", &SystemSettings::chat_api_key, "", "app: chat-robot client"},
    {"CHAT_API_SECRET", &SystemSettings::chat_api_secret, "", "app: chat-robot client"},
    {"drive_d_directory", &PlatformConfig::drive_d_directory, "", "platform: drive paths"},
    {"audio_input_device", &PlatformConfig::audio_input_device, "", "platform/media: Recorder"},
    {"audio_output_device", &PlatformConfig::audio_output_device, "",
     "platform/media: MediaPlayer"},
    {"tls_ca_file", &PlatformConfig::tls_ca_file, "", "platform/win32: WinHttp, WinInet"},
}};

}  // namespace

std::span<const SettingsKey> settings_keys() { return kKeys; }

SystemSettings default_system_settings() {
  SystemSettings settings;
  for (const SettingsKey& key : kKeys) {
    // Entries pointing into PlatformConfig are skipped, so building the defaults leaves
    // platform_config() untouched.
    if (const auto* field = std::get_if<GbkText SystemSettings::*>(&key.field)) {
      settings.*(*field) = GbkText(key.default_value);
    }
  }
  return settings;
}

bool speech_service_configured(const SystemSettings& settings) {
  // Any non-empty id counts, whatever it holds; the secret is not looked at.
  return !settings.speech_client_id.empty();
}

bool chat_robot_configured(const SystemSettings& settings) {
  return !settings.chat_robot_endpoint.empty();
}

SystemSettings& system_settings() {
  // The function-local static is built once, on the first call, so any caller that comes before
  // the settings file is read sees the table's defaults.
  static SystemSettings settings = default_system_settings();
  return settings;
}

}  // namespace lilan
