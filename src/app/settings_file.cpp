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

// A name with other characters than keys have is not a key at all: a line such as
// "CHAT_API_SECRET: abc=def" is a value gone astray.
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

// Letters to insert, delete or replace to turn one name into the other, case aside.
std::size_t edit_distance(std::string_view from, std::string_view to) {
  std::vector<std::size_t> previous(to.size() + 1);
  std::vector<std::size_t> current(to.size() + 1);
  for (std::size_t j = 0; j <= to.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= from.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= to.size(); ++j) {
      const bool same = platform::ascii_lower(from[i - 1]) == platform::ascii_lower(to[j - 1]);
      current[j] =
          std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
    }
    std::swap(previous, current);
  }
  return previous[to.size()];
}

// A name this short that begins a key could as well be the tail of a wrapped value.
constexpr std::size_t kMinKeyPrefix = 4;
constexpr std::size_t kMaxLettersOff = 2;

// The key an unknown name is recognisably a misspelling of: one it begins, or one at most two
// letters off, case aside (a key in the wrong case is surely meant as that key). Only such a
// name is repeated in a report: a secret that wrapped onto a line of its own reads like a key
// name too, and it is never this close to one. Of several, the nearest wins.
const SettingsKey* resembled_key(std::string_view name) {
  const SettingsKey* nearest = nullptr;
  std::size_t nearest_distance = 0;
  for (const SettingsKey& key : settings_keys()) {
    std::optional<std::size_t> distance;
    if (name.size() >= kMinKeyPrefix && name.size() <= key.name.size() &&
        platform::ascii_iequals(name, key.name.substr(0, name.size()))) {
      distance = key.name.size() - name.size();
    } else if (std::max(name.size(), key.name.size()) - std::min(name.size(), key.name.size()) <=
               kMaxLettersOff) {
      const std::size_t letters_off = edit_distance(name, key.name);
      if (letters_off <= kMaxLettersOff) distance = letters_off;
    }
    if (distance && (nearest == nullptr || *distance < nearest_distance)) {
      nearest = &key;
      nearest_distance = *distance;
    }
  }
  return nearest;
}

// Says which key a line meant without repeating anything of the line that might be a value.
std::string unknown_key_problem(std::string_view name) {
  if (!is_key_name(name)) return "not a key name, ignored";
  const SettingsKey* resembled = resembled_key(name);
  if (resembled == nullptr) return "unknown key, ignored";
  return "unknown key \"" + std::string(name) + "\", ignored (did you mean " +
         std::string(resembled->name) + "?)";
}

bool is_utf8(std::string_view text) {
  bool valid = false;
  platform::encoding_convert(ByteSet(text.begin(), text.end()), "UTF-8", "UTF-8", &valid);
  return valid;
}

// Some editors offer UTF-16 as "Unicode"; read as UTF-8 it would give a problem for every
// line. Its byte-order mark gives it away, and so, without one, does the NUL beside the first
// character, which in a settings file is ASCII.
bool saved_as_utf16(std::string_view content) {
  if (content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF")) return true;
  if (content.size() < 2) return false;
  const auto ascii = [](char c) { return c != '\0' && static_cast<unsigned char>(c) < 0x80; };
  return (ascii(content[0]) && content[1] == '\0') || (content[0] == '\0' && ascii(content[1]));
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
      problem(unknown_key_problem(name));
      continue;
    }
    const std::string_view value = trim_blanks(line.substr(equals + 1));
    if (value.find('\0') != std::string_view::npos) {
      problem("the value holds a NUL byte, ignored");
      continue;
    }
    // A file saved as GBK, as some editors here still do, shows in any value beyond ASCII.
    if (!is_utf8(value)) {
      problem("not UTF-8 (save the file as UTF-8), ignored");
      continue;
    }
    auto stored = stored_value(*key, value);
    if (!stored) {
      problem("the value holds text that GBK cannot hold, ignored");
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
  std::string content = read_content(path, &problem);
  if (problem.empty() && saved_as_utf16(content)) {
    problem = "saved as UTF-16, not UTF-8 (save it as UTF-8)";
    content.clear();
  }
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
  // Only a path that certainly names nothing is missing: one that cannot be looked at (a
  // folder without search permission, a symlink loop) has had its line already.
  std::error_code error;
  if (named_settings_file() &&
      std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found) {
    problems.push_back("settings file " + path.string() + ": not found, the defaults are used");
  }
  for (const std::string& problem : problems) std::cerr << problem << '\n';
}

}  // namespace lilan
