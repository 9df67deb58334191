// What ./run asks of the user's settings file when it may start the stand-in services: whether
// it holds credentials, and the user's own settings to carry next to the services' file.
#include <iostream>
#include <string_view>

#include "stand_in_settings/user_settings.h"

namespace {

constexpr const char* kUsage =
    "usage: lilan-stand-in-settings --has-credentials\n"
    "       lilan-stand-in-settings --keep-user-settings FILE\n"
    "--has-credentials          exits 0 when the settings file holds credentials for the real\n"
    "                           speech service, 1 when not; prints nothing\n"
    "--keep-user-settings FILE  reports the settings file's problems as the program does and\n"
    "                           appends to FILE every setting the stand-in services do not\n"
    "                           supply\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "--has-credentials" && argc == 2) {
    return lilan::tools::user_settings_hold_credentials() ? 0 : 1;
  }
  if (mode == "--keep-user-settings" && argc == 3) {
    if (lilan::tools::keep_user_settings(argv[2])) return 0;
    std::cerr << "Could not write the settings file " << argv[2] << "\n";
    return 1;
  }
  std::cerr << kUsage;
  return mode == "--help" ? 0 : 2;
}
