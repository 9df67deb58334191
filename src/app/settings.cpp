#include "app/settings.h"

namespace lilan {

SystemSettings default_system_settings() {
  SystemSettings settings;
  // Every speech endpoint is HTTPS, so neither the secret nor the token crosses the network
  // in the clear.
  settings.speech_token_endpoint = "https://aip.baidubce.com/oauth/2.0/token";
  settings.speech_recognition_endpoint = "https://vop.baidu.com//server_api";
  settings.speech_synthesis_endpoint = "https://tsn.baidu.com/text2audio";
  return settings;
}

SystemSettings& system_settings() {
  static SystemSettings settings = default_system_settings();
  return settings;
}

}  // namespace lilan
