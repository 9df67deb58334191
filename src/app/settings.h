// The system's settings: the service endpoints, their credentials and the product's web
// address. The settings file fills them once at start; until then they hold the defaults.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/config.h"
#include "platform/types.h"

namespace lilan {

struct SystemSettings {
  // Ends the welcome text of the tray icon (GBK).
  GbkText welcome_site_address;
  // The speech service: OAuth token, recognition (path "//server_api") and synthesis.
  GbkText speech_token_endpoint;
  GbkText speech_recognition_endpoint;
  GbkText speech_synthesis_endpoint;
  GbkText speech_client_id;
  GbkText speech_client_secret;  // never logged or shown
  // The chat robot (path /api.php); no public default.
  GbkText chat_robot_endpoint;
  GbkText chat_api_key;     // never logged or shown
  GbkText chat_api_secret;  // never logged or shown
};

// One key of the settings file. The system's keys fill SystemSettings and hold GBK text; the
// stand-ins' keys fill platform_config() and hold UTF-8, as paths and device names do here.
struct SettingsKey {
  std::string_view name;  // as written in the file
  std::variant<GbkText SystemSettings::*, std::string platform::PlatformConfig::*> field;
  std::string_view default_value;  // ASCII; for the stand-ins empty means their own default
  std::string_view read_by;        // the module that reads it
};

// Every key the settings file knows, in the order the README lists them.
std::span<const SettingsKey> settings_keys();

// The defaults: working endpoints, empty credentials.
SystemSettings default_system_settings();

// The one settings object of the program (window's thread only); tests set it directly.
SystemSettings& system_settings();

// A service counts as configured when the setting that only its user can supply is set: the
// speech service's client id, the chat robot's address (it has no public default). Without it
// every request to that service is bound to come back empty.
bool speech_service_configured(const SystemSettings& settings);
bool chat_robot_configured(const SystemSettings& settings);

}  // namespace lilan
