/*
 * Copies the services' URLs and a snapshot of their credentials into the process-wide settings,
 * and sets their certificate as the CA file in the platform config. Later set_config calls on the
 * services do not reach these settings; call this again to carry them over.
 */
#include "stand_in_settings/stand_in_settings.h"

#include "app/settings.h"
#include "platform/config.h"
#include "stand_in_services/stand_in_services.h"

namespace lilan::tools {

void use_stand_in_services(const StandInServices& services) {
  const StandInConfig config = services.config();
  SystemSettings& settings = system_settings();
  settings.speech_token_endpoint = services.token_url();
  settings.speech_recognition_endpoint = services.recognition_url();
  settings.speech_synthesis_endpoint = services.synthesis_url();
  settings.chat_robot_endpoint = services.chat_url();
  settings.speech_client_id = config.client_id;
  settings.speech_client_secret = config.client_secret;
  settings.chat_api_key = config.chat_api_key;
  settings.chat_api_secret = config.chat_api_secret;
  platform::platform_config().tls_ca_file = StandInServices::certificate_file().string();
}

}  // namespace lilan::tools
