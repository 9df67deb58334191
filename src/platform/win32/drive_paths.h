// Windows drive paths on this machine: drive D: is the folder platform_config() names.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/types.h"

namespace lilan::platform {

// The folder that stands for "D:\": drive_d_directory, or the program's data folder under
// XDG_DATA_HOME when that is empty.
std::filesystem::path drive_d_folder();

// Where a GBK Windows path such as "D:\识别.mp3" lives here. The path is converted to UTF-8
// before it is split at backslashes, since a GBK character's second byte can be 0x5C.
// nullopt for another drive, a path that climbs out with "..", or bytes that are not GBK.
std::optional<std::filesystem::path> map_drive_path(const GbkText& path);

}  // namespace lilan::platform
