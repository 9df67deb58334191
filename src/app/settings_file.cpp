#include "app/settings_file.h"

#include <QFile>
#include <QStandardPaths>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string_view>

#include "app/settings.h"
#include "platform/ascii_text.h"
#include "platform/config.h"
#include "platform/win32/encoding_convert.h"

namespace lilan {
namespace {

using platform::trim_blanks;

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
  while (!content.empty()) {
    ++line_number;
    const auto end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trim_blanks(line);

    const auto problem = [&](std::string_view what) {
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
    const SettingsKey* key = find_key(trim_blanks(line.substr(0, equals)));
    if (key == nullptr) {
      problem("unknown key, ignored");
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
  return values;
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
  std::string content;
  QFile file(QFile::decodeName(path.c_str()));
  if (file.exists()) {
    if (file.open(QIODevice::ReadOnly)) content = file.readAll().toStdString();
    if (file.error() != QFileDevice::NoError) {
      problems.push_back(where + ": cannot be read, ignored");
      content.clear();
    }
  }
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
