// The real program on a real X display (a private Xvfb without a window manager): its window
// appears and is activated, a screenshot of it is saved for the README, and a click on the
// drawn close button ends the process with exit code 0.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "support/xvfb_display.h"

namespace lilan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(WindowOnADisplay, AppearsActivatedIsPhotographedAndClosesWithExitCodeZero) {
  test::XvfbDisplay display;
  test::TempDir home;
  const fs::path settings = home.path() / "settings.ini";
  // No input device: the start-up timer's dictation does not start.
  std::ofstream(settings) << "audio_input_device = lilan-no-such-device\n"
                          << "drive_d_directory = " << home.path().string() << "\n";
  test::ChildProcess program({LILAN_VOICE_BINARY},
                             {.environment = {{"DISPLAY", display.name()},
                                              {"QT_QPA_PLATFORM", "xcb"},
                                              {"LILAN_VOICE_SETTINGS", settings.string()},
                                              {"XDG_CONFIG_HOME", home.path().string()},
                                              {"XDG_DATA_HOME", home.path().string()}},
                              .output_file = home.path() / "out.txt",
                              .error_file = home.path() / "err.txt"});

  std::string window;
  ASSERT_TRUE(test::wait_until(
      [&] {
        window = display.run({"xdotool", "search", "--onlyvisible", "--classname", "lilan-voice"});
        return !window.empty();
      },
      10s, 50ms));
  // Without a window manager only the program itself can have given its window the focus.
  EXPECT_TRUE(test::wait_until(
      [&] {
        return display.run({"xdotool", "getwindowfocus"}) == window;
      },
      5s, 50ms));

  // The drawn caption strip along the top, not an empty window. The first paint lands a moment
  // after the window shows, so it is photographed until the strip is in the picture.
  const fs::path shot = fs::path(LILAN_TEST_OUTPUT_DIR) / "window.png";
  QImage image;
  const auto caption_strip_shows = [&] {
    display.run({"import", "-window", window, shot.string()});
    image = QImage(QString::fromStdString(shot.string()));
    if (image.width() <= 10 || image.height() <= 10) return false;
    const QColor corner(image.pixel(10, 10));
    return corner.blue() > corner.red() + 60;
  };
  EXPECT_TRUE(test::wait_until(caption_strip_shows, 10s, 50ms));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(313, 295));

  // The close button sits at the strip's right end.
  display.run({"xdotool", "mousemove", "--window", window, "298", "14", "click", "1"});
  EXPECT_EQ(program.wait(10s), std::optional<int>(0)) << test::read_file(home.path() / "err.txt");
}

// The program with no display to open, so it ends right after its start; its configuration
// and data folders are `home`, and what it says goes to err.txt there.
test::ChildProcess start_without_any_display(const test::TempDir& home) {
  return test::ChildProcess({LILAN_VOICE_BINARY},
                            {.environment = {{"DISPLAY", ""},
                                             {"WAYLAND_DISPLAY", ""},
                                             {"QT_QPA_PLATFORM", ""},
                                             {"LILAN_VOICE_SETTINGS", ""},
                                             {"XDG_CONFIG_HOME", home.path().string()},
                                             {"XDG_DATA_HOME", home.path().string()}},
                             .output_file = {},
                             .error_file = home.path() / "err.txt"});
}

TEST(WindowOnADisplay, WithoutAnyDisplayTheProgramEndsWithTheLoadFailureAnd255) {
  test::TempDir home;
  test::ChildProcess program = start_without_any_display(home);
  EXPECT_EQ(program.wait(10s), std::optional<int>(255));
  const std::string error = test::read_file(home.path() / "err.txt");
  EXPECT_NE(error.find("运行时出错!载入启动窗口失败"), std::string::npos) << error;
}

struct ServiceSettings {
  const char* name;
  const char* file;
  std::vector<std::string> lines;  // the start's lines about the services
};

// Every turn against an unconfigured service ends in an empty answer, so the start says which
// setting is missing, and never a value. Without a display the program ends right after its
// start, so the whole of what it said is known. The file is the one in the configuration
// folder, where a user keeps it.
TEST(ProgramStart, NamesTheSettingEachUnconfiguredServiceLacks) {
  const std::string speech =
      "settings: SPEECH_CLIENT_ID is not set, so the speech service cannot be used "
      "(see Credentials in the README)";
  const std::string chat =
      "settings: CHAT_ROBOT_ENDPOINT is not set, so the chat robot cannot be used "
      "(see Credentials in the README)";
  const ServiceSettings cases[] = {
      {"no file", nullptr, {speech, chat}},
      {"secrets without the keys that configure",
       "SPEECH_CLIENT_SECRET = s3cr3t\nCHAT_API_SECRET = s3cr3t\nSPEECH_CLIENT_ID =\n",
       {speech, chat}},
      {"speech only", "SPEECH_CLIENT_ID = s3cr3t-id\n", {chat}},
      {"chat only", "CHAT_ROBOT_ENDPOINT = https://127.0.0.1:9/s3cr3t/api.php\n", {speech}},
      {"both",
       "SPEECH_CLIENT_ID = s3cr3t-id\nCHAT_ROBOT_ENDPOINT = https://127.0.0.1:9/s3cr3t/api.php\n",
       {}},
  };
  for (const ServiceSettings& row : cases) {
    SCOPED_TRACE(row.name);
    test::TempDir home;
    if (row.file != nullptr) {
      fs::create_directory(home.path() / "lilan-voice");
      std::ofstream(home.path() / "lilan-voice" / "settings.ini") << row.file;
    }
    test::ChildProcess program = start_without_any_display(home);
    ASSERT_EQ(program.wait(10s), std::optional<int>(255));

    const std::string error = test::read_file(home.path() / "err.txt");
    std::vector<std::string> said;
    std::istringstream lines(error);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("settings")) said.push_back(line);
    }
    EXPECT_EQ(said, row.lines) << error;
    EXPECT_EQ(error.find("s3cr3t"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace lilan
