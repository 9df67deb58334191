// The stand-ins' own settings in one place: tests set them directly, and at start the
// settings file fills them, so a stand-in never reads the settings file itself.
#pragma once

#include <chrono>
#include <string>

namespace lilan::platform {

struct PlatformConfig {
  // Folder that stands for drive D: (empty: the program's data folder).
  std::string drive_d_directory;
  // ALSA device names for capture and playback (empty: "default").
  std::string audio_input_device;
  std::string audio_output_device;
  // Extra CA certificate file trusted by the HTTP stand-ins (empty: the system store only).
  std::string tls_ca_file;

  // WinInet's own time limits; tests lower them instead of waiting for real seconds.
  std::chrono::milliseconds wininet_connect_timeout{60'000};
  std::chrono::milliseconds wininet_send_timeout{30'000};
  std::chrono::milliseconds wininet_receive_timeout{30'000};
};

// The one configuration object of the platform layer (UI thread only).
PlatformConfig& platform_config();

}  // namespace lilan::platform
