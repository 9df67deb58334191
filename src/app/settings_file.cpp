#include "app/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string_view>

#include "app/settings.h"
#include "platform/ascii_text.h"
#include "platform/config.h"
#include "platform/encoding_convert.h"
#include "platform/file_descriptor.h"

namespace lilan {
namespace {

// A settings file is a few hundred bytes; anything far larger is not one, and reading it whole
// (a device such as /dev/zero never ends) would only cost memory.
constexpr std::size_t kMaxFileBytes = 1024 * 1024;
// A binary file would otherwise give a line for each of its lines of junk.
constexpr int kMaxProblemLines = 20;

// A CR counts as a blank, so a line ending in CR CR LF keeps no CR in its value.
std::string_view trim_blanks(std::string_view text) { return platform::trim_blanks(text, " \t\r"); }

// Only a name made of the characters keys are made of is repeated in a report: a line such as
// "CHAT_API_SECRET: abc=def" must not have its value printed as part of a key.
bool is_key_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

const SettingsKey* find_key(std::string_view name) {
  for (const SettingsKey& key : settings_keys()) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

std::optional<GbkText> utf8_to_gbk(std::string_view utf8) {
  bool succeeded = false;
  const ByteSet gbk =
      platform::encoding_convert(ByteSet(utf8.begin(), utf8.end()), "UTF-8", "GBK", &succeeded);
  if (!succeeded) return std::nullopt;
  return GbkText(gbk.begin(), gbk.end());
}

// The value as the settings objects hold it: GBK for the system's texts; paths and device
// names are bytes on this system, so the stand-ins' values stay as the file has them.
std::optional<std::string> stored_value(const SettingsKey& key, std::string_view value) {
  if (std::holds_alternative<std::string platform::PlatformConfig::*>(key.field)) {
    return std::string(value);
  }
  return utf8_to_gbk(value);
}

// The file's values by key, last line winning. The format is deliberately bare: the value is
// everything after the first "=" up to the line end, blanks around it dropped, with no quotes,
// escapes, lists or inline comments, so that ",", "%", "\", ";" and "#" in a secret or an
// address survive as written (an INI reader with those rules would change them).
std::map<const SettingsKey*, std::string> parse_lines(std::string_view content,
                                                      const std::string& where,
                                                      std::vector<std::string>& problems) {
  if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
  std::map<const SettingsKey*, std::string> values;
  bool in_read_section = true;
  int line_number = 0;
  int problems_shown = 0;
  int problems_not_shown = 0;
  while (!content.empty()) {
    ++line_number;
    const auto end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    line = trim_blanks(line);

    const auto problem = [&](std::string_view what) {
      if (problems_shown == kMaxProblemLines) {
        ++problems_not_shown;
        return;
      }
      ++problems_shown;
      problems.push_back(where + ", line " + std::to_string(line_number) + ": " +
                         std::string(what));
    };
    if (line.empty() || line.starts_with(';') || line.starts_with('#')) continue;
    if (line.starts_with('[') && line.ends_with(']')) {
      // Editors and other INI writers head the keys with [General]; keys under any other
      // section belong to something else.
      in_read_section = line == "[General]";
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      problem("not a KEY = value line, ignored");
      continue;
    }
    if (!in_read_section) {
      problem("key outside [General], ignored");
      continue;
    }
    const std::string_view name = trim_blanks(line.substr(0, equals));
    const SettingsKey* key = find_key(name);
    if (key == nullptr) {
      problem(is_key_name(name) ? "unknown key \"" + std::string(name) + "\", ignored"
                                : std::string("not a key name, ignored"));
      continue;
    }
    const std::string_view value = trim_blanks(line.substr(equals + 1));
    auto stored =
        value.find('\0') == std::string_view::npos ? stored_value(*key, value) : std::nullopt;
    if (!stored) {
      problem("the value holds a NUL byte or text that GBK cannot hold, ignored");
      continue;
    }
    values[key] = std::move(*stored);
  }
  if (problems_not_shown > 0) {
    problems.push_back(where + ": " + std::to_string(problems_not_shown) +
                       " more problems, not shown");
  }
  return values;
}

// Why the file with this status cannot be a settings file; nullopt when it can.
std::optional<std::string_view> unusable_file(const struct stat& status) {
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  if (static_cast<std::uint64_t>(status.st_size) > kMaxFileBytes) return "larger than 1 MiB";
  return std::nullopt;
}

// The file's content; empty for a missing file, which the caller reports when it must. Nothing
// here can block: the path is looked at before it is opened, so a FIFO or a device is never
// opened, and the open itself does not wait in case the path was swapped for one meanwhile.
std::string read_content(const std::filesystem::path& path, std::string* problem) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) *problem = "cannot be read";
    return {};
  }
  if (const auto why = unusable_file(status)) {
    *problem = *why;
    return {};
  }
  const platform::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0 || ::fstat(file.get(), &status) != 0) {
    *problem = "cannot be read";
    return {};
  }
  if (const auto why = unusable_file(status)) {
    *problem = *why;
    return {};
  }
  // The file may have grown since it was looked at, so the limit holds for what is read too.
  std::string content;
  char chunk[16384];
  for (;;) {
    const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *problem = "cannot be read";
      return {};
    }
    if (got == 0) return content;
    content.append(chunk, static_cast<std::size_t>(got));
    if (content.size() > kMaxFileBytes) {
      *problem = "larger than 1 MiB";
      return {};
    }
  }
}

// The file LILAN_VOICE_SETTINGS names, when it names one.
std::optional<std::filesystem::path> named_settings_file() {
  const char* named = std::getenv("LILAN_VOICE_SETTINGS");
  if (named == nullptr || *named == '\0') return std::nullopt;
  return std::filesystem::path(named);
}

}  // namespace

std::filesystem::path settings_file_path() {
  if (auto named = named_settings_file()) return *named;
  const QString config_home =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return std::filesystem::path(QFile::encodeName(config_home).toStdString()) / "lilan-voice" /
         "settings.ini";
}

std::vector<std::string> read_settings_file(const std::filesystem::path& path) {
  std::vector<std::string> problems;
  const std::string where = "settings file " + path.string();
  std::string problem;
  const std::string content = read_content(path, &problem);
  if (!problem.empty()) problems.push_back(where + ": " + problem + ", the defaults are used");
  const auto values = parse_lines(content, where, problems);

  SystemSettings& system = system_settings();
  platform::PlatformConfig& platform = platform::platform_config();
  for (const SettingsKey& key : settings_keys()) {
    const auto given = values.find(&key);
    std::string value = given == values.end() ? std::string(key.default_value) : given->second;
    if (const auto* field = std::get_if<GbkText SystemSettings::*>(&key.field)) {
      system.*(*field) = std::move(value);
    } else {
      platform.*std::get<std::string platform::PlatformConfig::*>(key.field) = std::move(value);
    }
  }
  return problems;
}

void load_settings_file() {
  const std::filesystem::path path = settings_file_path();
  std::vector<std::string> problems = read_settings_file(path);
  std::error_code error;
  if (named_settings_file() && !std::filesystem::exists(path, error)) {
    problems.push_back("settings file " + path.string() + ": not found, the defaults are used");
  }
  for (const std::string& problem : problems) std::cerr << problem << '\n';
}

}  // namespace lilan
