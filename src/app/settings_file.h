// The settings file: settings.ini, one "KEY = value" line per setting, read once at start
// into system_settings() and platform_config().
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lilan {

// The file that LILAN_VOICE_SETTINGS names, else settings.ini in the program's folder under
// the configuration home ($XDG_CONFIG_HOME, normally ~/.config).
std::filesystem::path settings_file_path();

// Sets every key of settings_keys() from the file, or to its default where the file does not
// give it; a missing file gives every default, and so does a path that is not a regular file,
// cannot be looked at, is over 1 MiB or holds UTF-16, with one line saying so. The file is
// UTF-8 (as a desktop editor writes it); the system's texts are converted to GBK. Returns one
// line per problem found, naming the file and the line number but never a value, since the
// values include secrets: an unknown key is named only when it is plainly a misspelling of a
// known one. After 20 such lines, one more says how many were not shown.
std::vector<std::string> read_settings_file(const std::filesystem::path& path);

// The start-up step: reads settings_file_path() and writes any problems to standard error,
// a missing file among them when LILAN_VOICE_SETTINGS named it.
void load_settings_file();

}  // namespace lilan
