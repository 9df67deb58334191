// What ./run learns from the user's settings file, through the program's own reader: whether it
// holds credentials, and the user's settings carried next to the stand-in services' file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/settings_file.h"
#include "loopback/child_process.h"
#include "platform/config.h"
#include "stand_in_services/service_settings.h"
#include "support/file_contents.h"
#include "support/platform_config_guard.h"
#include "support/temp_dir.h"

namespace lilan::tools {
namespace {

using namespace std::chrono_literals;

struct ProgramRun {
  std::optional<int> exit_status;  // nullopt: still running after a minute, and stopped
  std::string errors;
};

// The program as ./run starts it, with LILAN_VOICE_SETTINGS naming the user's file.
ProgramRun run_settings_program(const std::filesystem::path& settings,
                                const std::vector<std::string>& arguments) {
  const test::TempDir output;
  std::vector<std::string> argv{LILAN_STAND_IN_SETTINGS_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ChildProcess program(argv, {.environment = {{"LILAN_VOICE_SETTINGS", settings.string()}},
                              .output_file = {},
                              .error_file = output.path() / "errors"});
  ProgramRun run{program.wait(60s), {}};
  if (!run.exit_status) program.stop();
  run.errors = test::read_file(output.path() / "errors");
  return run;
}

// The settings that the stand-in services' file holds.
std::vector<std::string_view> services_setting_names() {
  std::vector<std::string_view> names{kCaFileSetting};
  for (const Service service : kServices) {
    for (const std::string_view name : service_setting_names(service)) names.push_back(name);
  }
  return names;
}

// KEY=value lines as the stand-in services write them, by key.
std::map<std::string, std::string> lines_of(const std::string& text) {
  std::map<std::string, std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const auto equals = line.find('=');
    if (equals != std::string::npos) lines[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return lines;
}

// A settings file that the reader cannot use as it stands, and the one line it gives.
struct UnusableCase {
  const char* name;
  std::function<std::filesystem::path(const std::filesystem::path& dir)> make;
  const char* problem;  // after "settings file <path>"
};

void PrintTo(const UnusableCase& c, std::ostream* os) { *os << c.name; }

class UnusableSettingsTest : public ::testing::TestWithParam<UnusableCase> {
 protected:
  test::TempDir dir_;
};

TEST_P(UnusableSettingsTest, GivesTheProgramsOneLineAndKeepsTheDefaults) {
  const UnusableCase& c = GetParam();
  const std::filesystem::path settings = c.make(dir_.path());
  const std::filesystem::path services_file = dir_.path() / "services.ini";

  const ProgramRun check = run_settings_program(settings, {"--has-credentials"});
  EXPECT_EQ(check.exit_status, 1);
  EXPECT_EQ(check.errors, "");

  const ProgramRun keep =
      run_settings_program(settings, {"--keep-user-settings", services_file.string()});
  EXPECT_EQ(keep.exit_status, 0);
  EXPECT_EQ(keep.errors, "settings file " + settings.string() + c.problem + "\n");
  const auto kept = lines_of(test::read_file(services_file));
  for (const SettingsKey& key : settings_keys()) {
    if (kept.contains(std::string(key.name))) {
      EXPECT_EQ(kept.at(std::string(key.name)), key.default_value) << key.name;
    }
  }
  EXPECT_TRUE(kept.contains("drive_d_directory"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableSettingsTest,
    ::testing::Values(
        // A FIFO with no writer would hold a reader that opened it for ever.
        UnusableCase{"Fifo",
                     [](const std::filesystem::path& dir) {
                       const auto fifo = dir / "settings.ini";
                       mkfifo(fifo.c_str(), 0600);
                       return fifo;
                     },
                     ": not a regular file, the defaults are used"},
        UnusableCase{"DevZero", [](const std::filesystem::path&) { return "/dev/zero"; },
                     ": not a regular file, the defaults are used"},
        UnusableCase{"Folder", [](const std::filesystem::path& dir) { return dir; },
                     ": not a regular file, the defaults are used"},
        UnusableCase{"TwoMiB",
                     [](const std::filesystem::path& dir) {
                       const auto file = dir / "settings.ini";
                       test::write_file(file, std::string(2 * 1024 * 1024, '#'));
                       return file;
                     },
                     ": larger than 1 MiB, the defaults are used"},
        UnusableCase{"UnknownKey",
                     [](const std::filesystem::path& dir) {
                       const auto file = dir / "settings.ini";
                       test::write_file(file, "drive_d_dir = /elsewhere\n");
                       return file;
                     },
                     ", line 1: unknown key \"drive_d_dir\", ignored"}),
    [](const ::testing::TestParamInfo<UnusableCase>& info) { return info.param.name; });

TEST(StandInSettingsProgramTest, TellsWhetherTheFileHoldsCredentials) {
  const test::TempDir dir;
  const auto settings = dir.path() / "settings.ini";
  const struct {
    const char* text;
    int exit_status;
  } cases[] = {
      {"[General]\nSPEECH_CLIENT_ID = id\n", 0},
      {"SPEECH_CLIENT_ID=id\nCHAT_API_KEY = nonsense =\n", 0},
      {"SPEECH_CLIENT_ID =\nCHAT_API_KEY = key\n", 1},
      {"[Other]\nSPEECH_CLIENT_ID = id\n", 1},
      {"", 1},
  };
  for (const auto& c : cases) {
    test::write_file(settings, c.text);
    const ProgramRun run = run_settings_program(settings, {"--has-credentials"});
    EXPECT_EQ(run.exit_status, c.exit_status) << c.text;
    // The program reports the file's problems itself when it starts on it.
    EXPECT_EQ(run.errors, "") << c.text;
  }
  EXPECT_EQ(run_settings_program(dir.path() / "missing.ini", {"--has-credentials"}).exit_status, 1);
}

// Every setting of the user's own reaches the program next to the services, whatever it is; only
// what the services supply is theirs.
TEST(StandInSettingsProgramTest, CarriesEverySettingTheServicesDoNotSupply) {
  const test::TempDir dir;
  const auto settings = dir.path() / "settings.ini";
  std::string user_file = "[General]\n";
  std::map<std::string, std::string> user_values;
  for (const SettingsKey& key : settings_keys()) {
    const std::string value = key.name == "WELCOME_SITE_ADDRESS" ? "https://例子.cn/砾岚 = ok"
                                                                 : "user " + std::string(key.name);
    user_values[std::string(key.name)] = value;
    user_file += std::string(key.name) + " = " + value + "\n";
  }
  // What the program ignores is reported, and carried nowhere.
  user_file += "[Other]\ndrive_d_directory = /not/this/one\n";
  test::write_file(settings, user_file);
  const auto services_file = dir.path() / "services.ini";
  std::string services_text;
  for (const std::string_view name : services_setting_names()) {
    services_text += std::string(name) + "=service " + std::string(name) + "\n";
  }
  test::write_file(services_file, services_text);

  const ProgramRun keep =
      run_settings_program(settings, {"--keep-user-settings", services_file.string()});
  EXPECT_EQ(keep.exit_status, 0);
  EXPECT_EQ(keep.errors,
            "settings file " + settings.string() + ", line 16: key outside [General], ignored\n");
  struct stat status {};
  ASSERT_EQ(stat(services_file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  // The program, started on the services' file, reads it without a problem and gets the
  // services' endpoints and credentials with the user's own settings.
  test::PlatformConfigGuard platform_guard;
  const SystemSettings saved = system_settings();
  const auto problems = read_settings_file(services_file);
  const SystemSettings read = system_settings();
  const platform::PlatformConfig read_platform = platform::platform_config();
  system_settings() = saved;
  EXPECT_EQ(problems, std::vector<std::string>{});
  const auto services = services_setting_names();
  for (const SettingsKey& key : settings_keys()) {
    const bool supplied = std::find(services.begin(), services.end(), key.name) != services.end();
    std::string value;
    if (const auto* field = std::get_if<std::string platform::PlatformConfig::*>(&key.field)) {
      value = read_platform.*(*field);
    } else {
      value = read.*std::get<GbkText SystemSettings::*>(key.field);
    }
    if (supplied) {
      EXPECT_EQ(value, "service " + std::string(key.name)) << key.name;
    } else if (key.name != "WELCOME_SITE_ADDRESS") {
      EXPECT_EQ(value, user_values[std::string(key.name)]) << key.name;
    }
  }
  // Converted to GBK and back to the UTF-8 the file holds, unchanged.
  EXPECT_EQ(lines_of(test::read_file(services_file)).at("WELCOME_SITE_ADDRESS"),
            user_values.at("WELCOME_SITE_ADDRESS"));
  EXPECT_EQ(read.welcome_site_address, "https://\xC0\xFD\xD7\xD3.cn/\xC0\xF9\xE1\xB0 = ok");
}

TEST(StandInSettingsProgramTest, RefusesUnknownArguments) {
  const test::TempDir dir;
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {}, {"--keep-user-settings"}, {"--has-credentials", "x"}, {"--credentials"}}) {
    EXPECT_EQ(run_settings_program(dir.path() / "settings.ini", arguments).exit_status, 2);
  }
}

}  // namespace
}  // namespace lilan::tools
