// ./run as a user starts it from a folder of their own: a copy of the script in a project
// folder whose build is already there (cmake and the set-up do nothing), with the real
// settings tool and stand-in services and a stand-in for the program that notes how it was
// started. What it starts ends with it, and it leaves nothing in the temporary folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "support/child_process.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace lilan::tools {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

void write_program(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(test::write_file(path, text));
  fs::permissions(path, fs::perms::owner_all);
}

// The processes whose command line names the folder.
std::vector<pid_t> running_from(const fs::path& folder) {
  std::vector<pid_t> pids;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string command_line = test::read_file(entry.path() / "cmdline");
    if (command_line.find(folder.string()) != std::string::npos) {
      pids.push_back(std::atoi(entry.path().filename().c_str()));
    }
  }
  return pids;
}

pid_t pid_in(const std::string& text) { return std::atoi(text.c_str()); }

bool alive(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH); }

std::string system_path() {
  const char* path = std::getenv("PATH");
  return path != nullptr ? path : "/usr/bin:/bin";
}

// What a folder holds, for a failure message.
std::string contents_of(const fs::path& folder) {
  std::string names;
  for (const auto& entry : fs::directory_iterator(folder)) names += entry.path().string() + " ";
  return names;
}

bool ignored_here(int signal_number) {
  struct sigaction current {};
  sigaction(signal_number, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

class RunScriptTest : public ::testing::Test {
 protected:
  RunScriptTest() {
    fs::create_directories(user_);
    fs::create_directories(temp_);
    fs::create_directories(record_);
    fs::create_directories(project_ / "build/run/tools/stand_in_settings");
    fs::create_directories(project_ / "build/run/tools/stand_in_services");
    fs::copy_file(LILAN_RUN_SCRIPT, project_ / "run");
    fs::permissions(project_ / "run", fs::perms::owner_all);
    write_program(project_ / "scripts/setup", "#!/bin/sh\nexit 0\n");
    write_program(bin_ / "cmake", "#!/bin/sh\nexit 0\n");
    fs::create_symlink(LILAN_STAND_IN_SETTINGS_PROGRAM,
                       project_ / "build/run/tools/stand_in_settings/lilan-stand-in-settings");
    fs::create_symlink(LILAN_STAND_IN_PROGRAM,
                       project_ / "build/run/tools/stand_in_services/lilan-stand-in-services");
    program_ends_with("exec sleep 600");
  }

  // What a ./run that failed to end them left running goes by its process id, so that one
  // failure does not hold the next test up.
  ~RunScriptTest() override {
    const pid_t program = pid_in(recorded("pid"));
    if (alive(program)) kill(program, SIGKILL);
    for (const pid_t pid : running_from(root_.path())) kill(pid, SIGKILL);
  }

  // The program notes its folder and its settings, then runs the given line.
  void program_ends_with(const std::string& last_line) {
    write_program(
        project_ / "build/run/lilan-voice",
        "#!/bin/sh\n"
        "pwd > " +
            quoted(record_ / "folder") + "\n" + "printf '%s' \"$LILAN_VOICE_SETTINGS\" > " +
            quoted(record_ / "settings-path") + "\n" + "cp \"$LILAN_VOICE_SETTINGS\" " +
            quoted(record_ / "settings") + "\n" +
            // Its process id last and whole: the test reads the rest once it is there.
            "echo $$ > " + quoted(record_ / "pid.new") + "\n" + "mv " +
            quoted(record_ / "pid.new") + " " + quoted(record_ / "pid") + "\n" + last_line + "\n");
  }

  // ./run from the user's folder, on a relative settings path, as a desktop session starts it.
  test::ChildProcess start_run(const fs::path& errors) const {
    return test::ChildProcess({"env", "-C", user_.string(), (project_ / "run").string()},
                              {.environment = {{"LILAN_VOICE_SETTINGS", "settings.ini"},
                                               {"TMPDIR", temp_.string()},
                                               {"PATH", bin_.string() + ":" + system_path()},
                                               {"QT_QPA_PLATFORM", "offscreen"}},
                               .output_file = {},
                               .error_file = errors});
  }

  std::string recorded(const char* name) const { return test::read_file(record_ / name); }

  // Everything that ./run started has ended and its files are gone.
  void expect_nothing_left() const {
    EXPECT_FALSE(alive(pid_in(recorded("pid"))));
    EXPECT_TRUE(wait_until([this] { return running_from(root_.path()).empty(); }, 10s));
    EXPECT_TRUE(fs::is_empty(temp_)) << contents_of(temp_);
  }

  test::TempDir root_;
  fs::path user_ = root_.path() / "user";
  fs::path temp_ = root_.path() / "temp";
  fs::path record_ = root_.path() / "record";
  fs::path project_ = root_.path() / "project";
  fs::path bin_ = root_.path() / "bin";
};

// A user's settings file, how ./run is stopped, and what the program is started on.
struct RunCase {
  const char* name;
  const char* settings;
  int stop_signal;  // 0: the program ends by itself with status 7
  const char* says;
  bool stood_in_speech;
  bool stood_in_chat;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class RunCaseTest : public RunScriptTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunCaseTest, StartsTheProgramInTheUsersFolderAndEndsWithIt) {
  const RunCase& c = GetParam();
  if (c.stop_signal != 0 && ignored_here(c.stop_signal)) {
    GTEST_SKIP() << "started with the signal ignored, which ./run would inherit";
  }
  if (c.stop_signal == 0) program_ends_with("exit 7");
  ASSERT_TRUE(test::write_file(user_ / "settings.ini", c.settings));
  const fs::path errors = root_.path() / "errors";
  test::ChildProcess run = start_run(errors);
  ASSERT_TRUE(wait_until([&] { return fs::exists(record_ / "pid") || run.poll(); }, 60s))
      << test::read_file(errors);
  ASSERT_TRUE(fs::exists(record_ / "pid")) << test::read_file(errors);

  EXPECT_EQ(recorded("folder"), user_.string() + "\n");
  const bool stood_in = c.stood_in_speech || c.stood_in_chat;
  if (stood_in) {
    EXPECT_TRUE(fs::path(recorded("settings-path")).is_absolute());
  } else {
    EXPECT_EQ(recorded("settings-path"), "settings.ini");
  }
  const std::string settings = "\n" + recorded("settings");
  // A key written twice takes its last value, so the user's own come last.
  const auto last_value = [&settings](const std::string& key) {
    const auto line = settings.rfind("\n" + key + "=");
    if (line == std::string::npos) return std::string("(none)");
    const auto start = line + key.size() + 2;
    return settings.substr(start, settings.find('\n', start) - start);
  };
  if (stood_in) {
    EXPECT_EQ(last_value("drive_d_directory"), "drive") << settings;
    EXPECT_EQ(last_value("SPEECH_TOKEN_ENDPOINT").starts_with("https://127.0.0.1:"),
              c.stood_in_speech)
        << settings;
    EXPECT_EQ(last_value("CHAT_ROBOT_ENDPOINT").starts_with("http://127.0.0.1:"), c.stood_in_chat)
        << settings;
  }
  const std::string said = test::read_file(errors);
  EXPECT_NE(said.find(c.says), std::string::npos) << said;
  EXPECT_EQ(said.find("stand-in") != std::string::npos, stood_in) << said;

  if (c.stop_signal != 0) kill(run.pid(), c.stop_signal);
  EXPECT_EQ(run.wait(60s), c.stop_signal != 0 ? 128 + c.stop_signal : 7);
  expect_nothing_left();
}

constexpr const char* kSpeech = "SPEECH_CLIENT_ID = id\nSPEECH_CLIENT_SECRET = secret\n";
constexpr const char* kChat =
    "CHAT_ROBOT_ENDPOINT = https://chat.example/api.php\nCHAT_API_KEY = key\n";

INSTANTIATE_TEST_SUITE_P(
    Settings, RunCaseTest,
    ::testing::Values(
        RunCase{"NeitherTerm", "drive_d_directory = drive\n", SIGTERM,
                "configures neither the speech service nor the chat robot", true, true},
        RunCase{"ChatRobotOnlyHangUp",
                "[General]\ndrive_d_directory = drive\n"
                "CHAT_ROBOT_ENDPOINT = https://chat.example/api.php\nCHAT_API_KEY = key\n",
                SIGHUP, "does not configure the speech service", true, false},
        RunCase{"SpeechServiceOnlyInterrupt",
                "drive_d_directory = drive\nSPEECH_CLIENT_ID = id\nSPEECH_CLIENT_SECRET = s\n",
                SIGINT, "does not configure the chat robot", false, true},
        RunCase{"NeitherEndsByItself", "drive_d_directory = drive\n", 0,
                "configures neither the speech service nor the chat robot", true, true},
        RunCase{"BothTerm",
                "drive_d_directory = drive\nSPEECH_CLIENT_ID = id\n"
                "CHAT_ROBOT_ENDPOINT = https://chat.example/api.php\n",
                SIGTERM, "", false, false},
        RunCase{"BothEndsByItself",
                "drive_d_directory = drive\nSPEECH_CLIENT_ID = id\n"
                "CHAT_ROBOT_ENDPOINT = https://chat.example/api.php\n",
                0, "", false, false}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; });

// A settings tool that gives no answer stops ./run with its message, before anything starts.
TEST_F(RunScriptTest, StopsWhenTheSettingsToolFails) {
  const fs::path tool = project_ / "build/run/tools/stand_in_settings/lilan-stand-in-settings";
  const struct {
    const char* name;
    const char* script;
    const char* message;
  } cases[] = {
      {"bad arguments", "#!/bin/sh\necho 'usage: lilan-stand-in-settings' >&2\nexit 2\n",
       "usage: lilan-stand-in-settings"},
      {"crash", "#!/bin/sh\nkill -SEGV $$\n", "failed (exit status 139)"},
      {"failure", "#!/bin/sh\necho 'Could not read it' >&2\nexit 1\n", "Could not read it"},
  };
  ASSERT_TRUE(test::write_file(user_ / "settings.ini", ""));
  for (const auto& c : cases) {
    fs::remove(tool);
    write_program(tool, c.script);
    const fs::path errors = root_.path() / "errors";
    test::ChildProcess run = start_run(errors);
    EXPECT_EQ(run.wait(60s), 1) << c.name;
    const std::string said = test::read_file(errors);
    EXPECT_NE(said.find(c.message), std::string::npos) << c.name << ": " << said;
    EXPECT_NE(said.find("the program was not started"), std::string::npos)
        << c.name << ": " << said;
    EXPECT_FALSE(fs::exists(record_ / "pid")) << c.name;
    EXPECT_TRUE(fs::is_empty(temp_)) << c.name << ": " << contents_of(temp_);
  }
}

// Two ./run at once on a fresh tree: the second sets up, configures and builds only after the
// first is done, never over it.
TEST_F(RunScriptTest, WaitsForAnotherRunsBuild) {
  const fs::path busy = root_.path() / "cmake-busy";
  const fs::path overlaps = root_.path() / "overlaps";
  // Each step takes a while, so that two at once would meet.
  write_program(bin_ / "cmake",
                "#!/bin/sh\n"
                "mkdir " +
                    quoted(busy) + " 2>/dev/null || echo \"$*\" >> " + quoted(overlaps) +
                    "\nsleep 0.2\nrmdir " + quoted(busy) + " 2>/dev/null\nexit 0\n");
  program_ends_with("exit 0");
  ASSERT_TRUE(test::write_file(user_ / "settings.ini",
                               "SPEECH_CLIENT_ID = id\nCHAT_ROBOT_ENDPOINT = https://chat/\n"));
  test::ChildProcess first = start_run(root_.path() / "first-errors");
  test::ChildProcess second = start_run(root_.path() / "second-errors");
  EXPECT_EQ(first.wait(60s), 0) << test::read_file(root_.path() / "first-errors");
  EXPECT_EQ(second.wait(60s), 0) << test::read_file(root_.path() / "second-errors");
  EXPECT_FALSE(fs::exists(overlaps)) << test::read_file(overlaps);
}

}  // namespace
}  // namespace lilan::tools
