// What ./run asks of the user's settings file before it starts the program: which services it
// leaves unconfigured, for the stand-in services to take their place, and the user's own
// settings to carry next to the services' file.
#include <iostream>
#include <string>
#include <string_view>

#include "stand_in_settings/user_settings.h"

namespace {

// 0 and 3 are answers; anything else means ./run cannot go on.
constexpr int kAllConfigured = 0;
constexpr int kSomeUnconfigured = 3;
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

constexpr const char* kUsage =
    "usage: lilan-stand-in-settings --unconfigured\n"
    "       lilan-stand-in-settings --keep-user-settings FILE\n"
    "--unconfigured             prints, one a line, the services that the settings file\n"
    "                           leaves unconfigured (speech-service, chat-robot) and exits 3;\n"
    "                           exits 0 with nothing printed when it configures both\n"
    "--keep-user-settings FILE  reports the settings file's problems as the program does and\n"
    "                           appends to FILE, the stand-in services' settings file, every\n"
    "                           setting of the user's but those of the unconfigured services\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "--unconfigured" && argc == 2) {
    const auto services = lilan::tools::unconfigured_services();
    for (const lilan::tools::Service service : services) {
      std::cout << lilan::tools::service_word(service) << "\n";
    }
    std::cout.flush();
    if (!std::cout) return kFailed;
    return services.empty() ? kAllConfigured : kSomeUnconfigured;
  }
  if (mode == "--keep-user-settings" && argc == 3) {
    const std::string problem = lilan::tools::keep_user_settings(argv[2]);
    if (problem.empty()) return 0;
    std::cerr << problem << "\n";
    return kFailed;
  }
  std::cerr << kUsage;
  return mode == "--help" ? 0 : kBadArguments;
}
