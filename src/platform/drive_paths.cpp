#include "platform/drive_paths.h"

#include <cstdlib>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/ascii_text.h"
#include "platform/config.h"
#include "platform/encoding_convert.h"

namespace lilan::platform {
namespace {

std::filesystem::path default_data_folder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && *data_home == '/')
    return std::filesystem::path(data_home) / "lilan-voice";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : "/") / ".local/share/lilan-voice";
}

// The folder names below the drive's root, with "." dropped and ".." taken back; nullopt when
// ".." would leave the root.
std::optional<std::vector<std::string>> path_components(std::string_view rest) {
  std::vector<std::string> parts;
  while (!rest.empty()) {
    const std::size_t end = rest.find_first_of("\\/");
    const std::string_view name = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.emplace_back(name);
  }
  return parts;
}

}  // namespace

std::filesystem::path drive_d_folder() {
  const std::string& configured = platform_config().drive_d_directory;
  std::filesystem::path folder =
      configured.empty() ? default_data_folder() : std::filesystem::path(configured);
  // "/a/b/" names the folder "/a/b", which is what the files mapped into it have as parent.
  if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
  // Made when first used, parents too, whether configured or not: a recording that is not
  // saved would otherwise go unnoticed while the turn runs on.
  std::error_code error;
  if (!std::filesystem::create_directories(folder, error) && error) {
    report_unusable_drive_folder(folder, "cannot be created", error);
  }
  return folder;
}

void report_unusable_drive_folder(const std::filesystem::path& folder, std::string_view what,
                                  std::error_code error) {
  static std::mutex mutex;
  static std::set<std::filesystem::path> reported;
  const std::lock_guard lock(mutex);
  if (!reported.insert(folder).second) return;
  std::string reason = error.message();
  if (!reason.empty()) reason[0] = ascii_lower(reason[0]);
  std::cerr << "drive_d_directory \"" << folder.string() << "\" " << what << " (" << reason
            << ")\n";
}

std::optional<std::filesystem::path> map_drive_path(const GbkText& path) {
  // Convert first: a GBK character's second byte can be 0x5C, the backslash.
  bool converted = false;
  const ByteSet utf8 =
      encoding_convert(ByteSet(path.begin(), path.end()), "GBK", "UTF-8", &converted);
  if (!converted) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(utf8.data()), utf8.size());
  const bool on_drive_d = text.size() >= 3 && (text[0] == 'D' || text[0] == 'd') &&
                          text[1] == ':' && (text[2] == '\\' || text[2] == '/');
  if (!on_drive_d) return std::nullopt;
  const auto parts = path_components(text.substr(3));
  if (!parts) return std::nullopt;
  std::filesystem::path mapped = drive_d_folder();
  for (const auto& part : *parts) mapped /= part;
  return mapped;
}

}  // namespace lilan::platform
