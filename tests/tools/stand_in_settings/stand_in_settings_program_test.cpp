// What ./run learns from the user's settings file, through the program's own reader: which
// services it leaves unconfigured, and the user's settings carried next to the stand-in
// services' file.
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
#include "platform/config.h"
#include "stand_in_services/service_settings.h"
#include "support/child_process.h"
#include "support/file_contents.h"
#include "support/platform_config_guard.h"
#include "support/temp_dir.h"

namespace lilan::tools {
namespace {

using namespace std::chrono_literals;

struct ProgramRun {
  std::optional<int> exit_status;  // nullopt: still running after a minute, and stopped
  std::string output;
  std::string errors;
};

// The program as ./run starts it, with LILAN_VOICE_SETTINGS naming the user's file.
ProgramRun run_settings_program(const std::filesystem::path& settings,
                                const std::vector<std::string>& arguments) {
  const test::TempDir output;
  std::vector<std::string> argv{LILAN_STAND_IN_SETTINGS_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  test::ChildProcess program(argv, {.environment = {{"LILAN_VOICE_SETTINGS", settings.string()}},
                                    .output_file = output.path() / "output",
                                    .error_file = output.path() / "errors"});
  ProgramRun run{program.wait(60s), {}, {}};
  if (!run.exit_status) program.stop();
  run.output = test::read_file(output.path() / "output");
  run.errors = test::read_file(output.path() / "errors");
  return run;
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

constexpr const char* kBothUnconfigured = "speech-service\nchat-robot\n";

// What the program gets when it starts on a settings file: every key's value, as the file
// holds it for the stand-ins' keys and as GBK for the system's.
struct ReadSettings {
  std::vector<std::string> problems;
  std::map<std::string, std::string> values;
};

ReadSettings read_as_the_program(const std::filesystem::path& file) {
  test::PlatformConfigGuard platform_guard;
  const SystemSettings saved = system_settings();
  ReadSettings read{read_settings_file(file), {}};
  for (const SettingsKey& key : settings_keys()) {
    if (const auto* field = std::get_if<std::string platform::PlatformConfig::*>(&key.field)) {
      read.values[std::string(key.name)] = platform::platform_config().*(*field);
    } else {
      read.values[std::string(key.name)] =
          system_settings().*std::get<GbkText SystemSettings::*>(key.field);
    }
  }
  system_settings() = saved;
  return read;
}

// A stand-in services' file as lilan-stand-in-services writes it, with "service KEY" values
// and a certificate file of its own.
std::filesystem::path write_services_file(const std::filesystem::path& dir) {
  const auto certificate = dir / "stand-in-ca.pem";
  test::write_file(certificate, "-----STAND-IN CERTIFICATE-----\n");
  std::string text;
  for (const Service service : kServices) {
    for (const std::string_view name : service_setting_names(service)) {
      text += std::string(name) + "=service " + std::string(name) + "\n";
    }
  }
  text += std::string(kCaFileSetting) + "=" + certificate.string() + "\n";
  const auto file = dir / "services.ini";
  test::write_file(file, text);
  return file;
}

bool setting_of(Service service, std::string_view name) {
  const auto names = service_setting_names(service);
  return std::find(names.begin(), names.end(), name) != names.end();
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

  const ProgramRun check = run_settings_program(settings, {"--unconfigured"});
  EXPECT_EQ(check.exit_status, 3);
  EXPECT_EQ(check.output, kBothUnconfigured);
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
                     ", line 1: unknown key \"drive_d_dir\", ignored (did you mean "
                     "drive_d_directory?)"}),
    [](const ::testing::TestParamInfo<UnusableCase>& info) { return info.param.name; });

// Only the setting that the user alone can supply makes a service configured: the speech
// service's client id, the chat robot's address.
TEST(StandInSettingsProgramTest, TellsWhichServicesTheFileLeavesUnconfigured) {
  const test::TempDir dir;
  const auto settings = dir.path() / "settings.ini";
  const struct {
    const char* text;
    int exit_status;
    const char* unconfigured;
  } cases[] = {
      {"[General]\nSPEECH_CLIENT_ID = id\n", 3, "chat-robot\n"},
      {"SPEECH_CLIENT_ID=id\nCHAT_API_KEY = nonsense =\n", 3, "chat-robot\n"},
      {"SPEECH_CLIENT_ID =\nCHAT_API_KEY = key\n", 3, kBothUnconfigured},
      {"[Other]\nSPEECH_CLIENT_ID = id\n", 3, kBothUnconfigured},
      {"", 3, kBothUnconfigured},
      {"CHAT_ROBOT_ENDPOINT = https://chat.example/api.php\nCHAT_API_KEY = key\n", 3,
       "speech-service\n"},
      {"SPEECH_CLIENT_SECRET = secret\nSPEECH_TOKEN_ENDPOINT = https://token.example/\n"
       "CHAT_API_KEY = key\nCHAT_API_SECRET = secret\n",
       3, kBothUnconfigured},
      {"SPEECH_CLIENT_ID = id\nCHAT_ROBOT_ENDPOINT = https://chat.example/api.php\n", 0, ""},
      {"SPEECH_CLIENT_ID = id\nCHAT_ROBOT_ENDPOINT = http://127.0.0.1:1/api.php\nnonsense\n", 0,
       ""},
  };
  for (const auto& c : cases) {
    test::write_file(settings, c.text);
    const ProgramRun run = run_settings_program(settings, {"--unconfigured"});
    EXPECT_EQ(run.exit_status, c.exit_status) << c.text;
    EXPECT_EQ(run.output, c.unconfigured) << c.text;
    // The program reports the file's problems itself when it starts on it.
    EXPECT_EQ(run.errors, "") << c.text;
  }
  const ProgramRun missing = run_settings_program(dir.path() / "missing.ini", {"--unconfigured"});
  EXPECT_EQ(missing.exit_status, 3);
  EXPECT_EQ(missing.output, kBothUnconfigured);
}

// Which services the user's file configures, and so which the stand-ins take the place of.
struct ConfiguredCase {
  const char* name;
  bool speech_service;
  bool chat_robot;
  const char* unconfigured;
};

void PrintTo(const ConfiguredCase& c, std::ostream* os) { *os << c.name; }

class CarriedSettingsTest : public ::testing::TestWithParam<ConfiguredCase> {
 protected:
  test::TempDir dir_;
};

// Every setting of the user's reaches the program next to the stand-ins, but those of a service
// they stand in for: what the file configures stays the user's, whatever the rest holds.
TEST_P(CarriedSettingsTest, KeepsWhatTheUserConfigured) {
  const ConfiguredCase& c = GetParam();
  const auto settings = dir_.path() / "settings.ini";
  const auto user_ca = dir_.path() / "user-ca.pem";
  test::write_file(user_ca, "-----USER CERTIFICATE-----");
  std::string user_file = "[General]\n";
  std::map<std::string, std::string> user_values;
  for (const SettingsKey& key : settings_keys()) {
    std::string value = "user " + std::string(key.name);
    if (key.name == "WELCOME_SITE_ADDRESS") value = "https://例子.cn/砾岚 = ok";
    if (key.name == kCaFileSetting) value = user_ca.string();
    if ((key.name == "SPEECH_CLIENT_ID" && !c.speech_service) ||
        (key.name == "CHAT_ROBOT_ENDPOINT" && !c.chat_robot)) {
      value = "";
    }
    user_values[std::string(key.name)] = value;
    user_file += std::string(key.name) + " = " + value + "\n";
  }
  // What the program ignores is reported, and carried nowhere.
  user_file += "[Other]\ndrive_d_directory = /not/this/one\n";
  test::write_file(settings, user_file);
  const auto services_file = write_services_file(dir_.path());

  const ProgramRun check = run_settings_program(settings, {"--unconfigured"});
  EXPECT_EQ(check.exit_status, std::string(c.unconfigured).empty() ? 0 : 3);
  EXPECT_EQ(check.output, c.unconfigured);

  const ProgramRun keep =
      run_settings_program(settings, {"--keep-user-settings", services_file.string()});
  EXPECT_EQ(keep.exit_status, 0);
  EXPECT_EQ(keep.errors,
            "settings file " + settings.string() + ", line 16: key outside [General], ignored\n");
  struct stat status {};
  ASSERT_EQ(stat(services_file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  // The program, started on the services' file, reads it without a problem.
  const ReadSettings read = read_as_the_program(services_file);
  EXPECT_EQ(read.problems, std::vector<std::string>{});
  for (const SettingsKey& key : settings_keys()) {
    const std::string name(key.name);
    if ((setting_of(Service::speech_service, name) && !c.speech_service) ||
        (setting_of(Service::chat_robot, name) && !c.chat_robot)) {
      EXPECT_EQ(read.values.at(name), "service " + name);
    } else if (name == kCaFileSetting && !c.speech_service) {
      // The stand-in speech service's certificate and the user's CA, trusted together.
      EXPECT_EQ(std::filesystem::path(read.values.at(name)).parent_path(), dir_.path());
      EXPECT_EQ(test::read_file(read.values.at(name)),
                "-----USER CERTIFICATE-----\n-----STAND-IN CERTIFICATE-----\n");
      ASSERT_EQ(stat(read.values.at(name).c_str(), &status), 0);
      EXPECT_EQ(status.st_mode & 0777, 0600u);
    } else if (name != "WELCOME_SITE_ADDRESS") {
      EXPECT_EQ(read.values.at(name), user_values.at(name)) << name;
    }
  }
  // Converted to GBK and back to the UTF-8 the file holds, unchanged.
  EXPECT_EQ(lines_of(test::read_file(services_file)).at("WELCOME_SITE_ADDRESS"),
            user_values.at("WELCOME_SITE_ADDRESS"));
  EXPECT_EQ(read.values.at("WELCOME_SITE_ADDRESS"),
            "https://\xC0\xFD\xD7\xD3.cn/\xC0\xF9\xE1\xB0 = ok");
}

INSTANTIATE_TEST_SUITE_P(
    Services, CarriedSettingsTest,
    ::testing::Values(ConfiguredCase{"Neither", false, false, kBothUnconfigured},
                      ConfiguredCase{"SpeechServiceOnly", true, false, "chat-robot\n"},
                      ConfiguredCase{"ChatRobotOnly", false, true, "speech-service\n"},
                      ConfiguredCase{"Both", true, true, ""}),
    [](const ::testing::TestParamInfo<ConfiguredCase>& info) { return info.param.name; });

// With the stand-in speech service, the CA file the program trusts: the stand-in's own, joined
// by the user's when there is one to read.
TEST(StandInSettingsProgramTest, TrustsTheStandInCertificateWhateverTheUsersCaFile) {
  const test::TempDir dir;
  const auto settings = dir.path() / "settings.ini";
  const struct {
    const char* name;
    std::string user_ca;
    std::string problem;  // the line the tool gives, if any
  } cases[] = {
      {"none", "", ""},
      {"missing", (dir.path() / "missing.pem").string(),
       "tls_ca_file \"" + (dir.path() / "missing.pem").string() +
           "\" cannot be read (No such file or directory): only the stand-in speech "
           "service's certificate is trusted\n"},
      {"folder", dir.path().string(),
       "tls_ca_file \"" + dir.path().string() +
           "\" cannot be read (not a regular file): only the stand-in speech service's "
           "certificate is trusted\n"},
  };
  for (const auto& c : cases) {
    test::write_file(settings,
                     "CHAT_ROBOT_ENDPOINT = https://chat.example/api.php\n"
                     "tls_ca_file = " +
                         c.user_ca + "\n");
    const auto services_file = write_services_file(dir.path());
    const ProgramRun keep =
        run_settings_program(settings, {"--keep-user-settings", services_file.string()});
    EXPECT_EQ(keep.exit_status, 0) << c.name;
    EXPECT_EQ(keep.errors, c.problem) << c.name;
    const ReadSettings read = read_as_the_program(services_file);
    EXPECT_EQ(read.values.at("tls_ca_file"), (dir.path() / "stand-in-ca.pem").string()) << c.name;
    EXPECT_EQ(read.values.at("CHAT_ROBOT_ENDPOINT"), "https://chat.example/api.php") << c.name;
  }
}

// Anything but an answer is a failure that ./run stops on, with the tool's message.
TEST(StandInSettingsProgramTest, FailsWithAMessage) {
  const test::TempDir dir;
  const auto settings = dir.path() / "settings.ini";
  const auto no_folder = (dir.path() / "gone" / "services.ini").string();
  const auto no_certificate = dir.path() / "no-certificate.ini";
  test::write_file(no_certificate, "tls_ca_file = " + (dir.path() / "gone.pem").string() + "\n");
  const auto usage = "usage: lilan-stand-in-settings";
  const struct {
    std::string settings_text;
    std::vector<std::string> arguments;
    int exit_status;
    std::string errors;  // its start, for the usage
  } cases[] = {
      {"", {}, 2, usage},
      {"", {"--keep-user-settings"}, 2, usage},
      {"", {"--unconfigured", "x"}, 2, usage},
      {"", {"--has-credentials"}, 2, usage},
      {"", {"--credentials"}, 2, usage},
      {"",
       {"--keep-user-settings", no_folder},
       1,
       "Could not write the settings file " + no_folder + "\n"},
      // The user's CA is to join a stand-in certificate that is not there.
      {"tls_ca_file = " + settings.string() + "\n",
       {"--keep-user-settings", no_certificate.string()},
       1,
       "Could not read the stand-in services' certificate " + (dir.path() / "gone.pem").string() +
           "\n"},
  };
  for (const auto& c : cases) {
    test::write_file(settings, c.settings_text);
    const ProgramRun run = run_settings_program(settings, c.arguments);
    const std::string arguments = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(run.exit_status, c.exit_status) << arguments;
    EXPECT_EQ(run.errors.substr(0, c.errors.size()), c.errors) << arguments;
    EXPECT_EQ(run.output, "") << arguments;
  }
  EXPECT_FALSE(std::filesystem::exists(no_folder));
}

}  // namespace
}  // namespace lilan::tools
