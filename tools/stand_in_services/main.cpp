// Serves the stand-in speech service and chat robot on 127.0.0.1 until SIGINT or SIGTERM,
// prints where they are, and can write a settings file that points the program at them.
#include <signal.h>

#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>

#include "stand_in_services/services_settings_file.h"
#include "stand_in_services/stand_in_services.h"

namespace {

constexpr const char* kUsage =
    "usage: lilan-stand-in-services [--settings-file PATH]\n"
    "Serves the speech service and the chat robot on 127.0.0.1 until interrupted.\n"
    "--settings-file PATH  also writes a settings file (mode 600) that points the program\n"
    "                      at these services, their credentials included\n";

}  // namespace

int main(int argc, char** argv) {
  std::string settings_file;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--settings-file" && i + 1 < argc) {
      settings_file = argv[++i];
    } else {
      std::cerr << kUsage;
      return arg == "--help" ? 0 : 2;
    }
  }

  // The stop signals are taken by sigwait below; every server thread inherits the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // A client that goes away mid-reply must not end the services.
  signal(SIGPIPE, SIG_IGN);

  std::mutex output;
  lilan::tools::StandInServices services(lilan::tools::random_stand_in_config(),
                                         [&output](const std::string& line) {
                                           std::lock_guard lock(output);
                                           std::cout << line << std::endl;
                                         });
  if (!services.prepare_recogniser()) {
    std::cerr << "The recognition model could not be loaded; recognition answers 3301.\n";
  }
  {
    std::lock_guard lock(output);
    std::cout << "Stand-in services on 127.0.0.1 (Ctrl+C stops them):\n"
              << "  SPEECH_TOKEN_ENDPOINT        " << services.token_url() << "\n"
              << "  SPEECH_RECOGNITION_ENDPOINT  " << services.recognition_url() << "\n"
              << "  SPEECH_SYNTHESIS_ENDPOINT    " << services.synthesis_url() << "\n"
              << "  CHAT_ROBOT_ENDPOINT          " << services.chat_url() << "\n"
              << "  tls_ca_file                  "
              << lilan::tools::StandInServices::certificate_file().string() << "\n";
    if (!settings_file.empty()) {
      if (!lilan::tools::write_services_settings(settings_file, services)) {
        std::cerr << "Could not write the settings file " << settings_file << "\n";
        return 1;
      }
      std::cout << "  settings file                " << settings_file
                << " (with the credentials; readable by you only)\n";
    }
    std::cout << "Ready." << std::endl;
  }

  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  return 0;
}
