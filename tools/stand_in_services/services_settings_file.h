// A settings file that points the program at the stand-in services: their endpoints, the
// credentials they accept and the CA to trust. It holds credentials, so only its owner may
// read it.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "stand_in_services/stand_in_services.h"

namespace lilan::tools {

// The settings that such a file holds: the service endpoints, the credentials and the CA file.
// Every other setting is the user's own.
std::span<const std::string_view> services_setting_names();

// Writes (or replaces) the file with mode 600, one KEY=value line per setting; false when it
// could not be written whole or a value cannot stand on one line as it is.
bool write_services_settings(const std::filesystem::path& path, const StandInServices& services);

// Appends KEY=value lines to such a file, which stays readable by its owner only; false when
// they could not all be written.
bool append_settings_lines(const std::filesystem::path& path, std::string_view lines);

}  // namespace lilan::tools
