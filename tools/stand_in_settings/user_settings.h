// The user's own settings carried next to the stand-in services' file, for ./run: the settings
// file is read only by the program's reader, so its rules and its reports stay the program's.
#pragma once

#include <filesystem>

namespace lilan::tools {

// Reads the user's settings file as the program does at start, without reporting anything;
// true when it holds credentials for the real speech service.
bool user_settings_hold_credentials();

// Reads the user's settings file as the program does at start, reporting its problems on
// standard error as the program would, and appends to `file` every setting that the stand-in
// services' file does not hold, so the program reading `file` gets the user's folder, devices
// and address next to the services. False when `file` cannot be written.
bool keep_user_settings(const std::filesystem::path& file);

}  // namespace lilan::tools
