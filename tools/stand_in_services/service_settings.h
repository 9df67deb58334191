// The settings through which the program reaches each service that the stand-ins can take
// the place of. ./run stands in for a service the user's file leaves unconfigured and carries
// every other setting of the user's; this is all it needs of the services, without them.
#pragma once

#include <span>
#include <string_view>

namespace lilan::tools {

enum class Service { speech_service, chat_robot };

inline constexpr Service kServices[] = {Service::speech_service, Service::chat_robot};

// The service's endpoints and credentials, as the settings file names them.
std::span<const std::string_view> service_setting_names(Service service);

// How ./run names the service: "speech-service", "chat-robot".
std::string_view service_word(Service service);

// The CA file to trust, which the stand-in speech service's certificate needs and which the
// user's own HTTPS services may need as well.
inline constexpr std::string_view kCaFileSetting = "tls_ca_file";

}  // namespace lilan::tools
