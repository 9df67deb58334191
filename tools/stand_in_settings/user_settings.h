// The user's own settings carried next to the stand-in services' file, for ./run: the settings
// file is read only by the program's reader, so its rules and its reports stay the program's.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "stand_in_services/service_settings.h"

namespace lilan::tools {

// Reads the user's settings file as the program does at start, without reporting anything;
// the services it leaves unconfigured, for the stand-ins to take their place.
std::vector<Service> unconfigured_services();

// Reads the user's settings file as the program does at start, reporting its problems on
// standard error as the program would, and appends to `file`, the stand-in services' settings
// file, every setting of the user's but those of the services the file leaves unconfigured:
// what the user configured stays theirs. Where the stand-in speech service answers and the
// user trusts a CA file of their own, both are trusted through one file next to `file`.
// Returns what went wrong, empty when all was written.
std::string keep_user_settings(const std::filesystem::path& file);

}  // namespace lilan::tools
