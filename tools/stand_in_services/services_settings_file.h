// A settings file that points the program at the stand-in services: their endpoints, the
// credentials they accept and the CA to trust. It holds credentials, so only its owner may
// read it.
#pragma once

#include <filesystem>

#include "stand_in_services/stand_in_services.h"

namespace lilan::tools {

// Writes (or replaces) the file with mode 600, one KEY=value line for each setting of
// service_setting_names() of both services and for the CA file; false when it could not be
// written whole or a value cannot stand on one line as it is.
bool write_services_settings(const std::filesystem::path& path, const StandInServices& services);

}  // namespace lilan::tools
