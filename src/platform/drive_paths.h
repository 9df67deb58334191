// Windows drive paths on this machine: drive D: is the folder platform_config() names.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/types.h"

namespace lilan::platform {

// The folder that stands for "D:\": drive_d_directory, or the program's data folder under
// XDG_DATA_HOME when that is empty. It is created, parents too, when it does not exist yet.
std::filesystem::path drive_d_folder();

// Says on standard error that the folder behind drive D: cannot be used, naming the setting
// and the folder: once a run for each folder, however often the program tries it again.
void report_unusable_drive_folder(const std::filesystem::path& folder, std::string_view what,
                                  std::error_code error);

// Where a GBK Windows path such as "D:\识别.mp3" lives here. The path is converted to UTF-8
// before it is split at backslashes, since a GBK character's second byte can be 0x5C.
// nullopt for another drive, a path that climbs out with "..", or bytes that are not GBK.
std::optional<std::filesystem::path> map_drive_path(const GbkText& path);

}  // namespace lilan::platform
