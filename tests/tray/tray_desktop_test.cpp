// The notification-area icon on a real desktop tray: a private X server (Xvfb) with a small
// panel (trayer) that holds the system tray and starts after the icon was added. The icon is
// shown there with its tooltip, a real pointer click on it reaches the window procedure, and
// a screenshot of the panel is saved.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QSystemTrayIcon>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/desktop_tray.h"
#include "platform/win32/icons.h"
#include "platform/win32/window_registry.h"
#include "support/gbk.h"
#include "support/qt_application.h"
#include "support/recording_window.h"
#include "tray/tray_icon.h"

extern char** environ;

namespace lilan {
namespace {

// A program started by this test and stopped by its process id.
class Process {
 public:
  explicit Process(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Process() { stop(); }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return pid_ > 0; }

  // True once it has ended by itself (and is reaped).
  bool ended() {
    if (pid_ <= 0) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
  }

  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 100 && !ended(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
};

// Lets Qt handle events until the condition holds or the time is up.
bool pump_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The display number Xvfb reports on the pipe once it accepts clients; "" when it does not.
std::string read_display_number(int fd) {
  std::string number;
  pollfd waiting{fd, POLLIN, 0};
  while (poll(&waiting, 1, 10000) > 0) {
    char c = 0;
    if (read(fd, &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  return number;
}

// A red disc on a transparent ground, easy to find in the screenshot.
QImage program_like_icon() {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(220, 40, 40));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(2, 2, 28, 28);
  painter.end();
  return image;
}

TEST(DesktopTrayTest, ShowsTheIconOnceATrayAppearsAndDeliversARealClick) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  Process xvfb({"Xvfb", "-displayfd", std::to_string(pipe_fds[1]), "-screen", "0", "320x80x24",
                "-nolisten", "tcp"});
  close(pipe_fds[1]);
  const std::string display = xvfb.started() ? read_display_number(pipe_fds[0]) : "";
  close(pipe_fds[0]);
  if (display.empty()) GTEST_SKIP() << "Xvfb cannot start here, so there is no desktop to test on";

  // The application talks to this display alone; a missing session bus keeps Qt on the X11
  // tray protocol that the panel speaks.
  setenv("DISPLAY", (":" + display).c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lilan-test-bus", 1);
  test::qt_application();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");

  // The icon is added before the desktop has a tray: the model keeps it until one appears.
  test::RecordingWindow window("LilanDesktopTrayOwner", {0, 0, 400, 300});
  ASSERT_NE(platform::set_window_small_icon(window.handle(), program_like_icon()), 0);
  TrayIcon tray;
  tray.init();
  ASSERT_EQ(tray.add(window.handle()), 1);
  const std::string welcome = test::gbk("欢迎来和砾岚语音机器人聊天！");
  ASSERT_EQ(tray.set_tip(welcome), 1);
  EXPECT_EQ(platform::desktop_tray_icon(window.handle(), TRAY_ICON_ID), nullptr);

  const std::vector<std::string> panel_arguments = {
      "trayer", "--edge",       "top",   "--align",  "left", "--widthtype",   "pixel", "--width",
      "160",    "--heighttype", "pixel", "--height", "40",   "--SetDockType", "false"};
  Process panel(panel_arguments);
  ASSERT_TRUE(panel.started());
  const QSystemTrayIcon* view = nullptr;
  ASSERT_TRUE(pump_until(
      [&view, &window] {
        view = platform::desktop_tray_icon(window.handle(), TRAY_ICON_ID);
        return view != nullptr;
      },
      std::chrono::seconds(15)))
      << "the icon never reached the panel's tray";
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->toolTip(), QString::fromUtf8("欢迎来和砾岚语音机器人聊天！"));
  // The panel embeds the icon and then gives it its final size; wait until it stays put.
  QRect placed;
  const auto settled = [view, &placed] {
    const QRect before = view->geometry();
    pump_until([] { return false; }, std::chrono::milliseconds(300));
    placed = view->geometry();
    return placed.width() > 0 && placed == before;
  };
  ASSERT_TRUE(pump_until(settled, std::chrono::seconds(10)))
      << "the icon was never embedded in the panel";
  const QPoint centre = placed.center();
  const std::string x = std::to_string(centre.x());
  const std::string y = std::to_string(centre.y());

  // Rest the pointer on the icon so its tooltip shows, and photograph the panel.
  Process move({"xdotool", "mousemove", x, y});
  pump_until([&move] { return move.ended(); }, std::chrono::seconds(5));
  pump_until([] { return false; }, std::chrono::milliseconds(1500));
  const std::filesystem::path screenshot =
      std::filesystem::path(LILAN_TEST_OUTPUT_DIR) / "tray_panel.png";
  std::filesystem::remove(screenshot);
  Process shot({"import", "-window", "root", screenshot.string()});
  pump_until([&shot] { return shot.ended(); }, std::chrono::seconds(10));
  const QImage panel_shot(QString::fromStdString(screenshot.string()));
  ASSERT_FALSE(panel_shot.isNull()) << "no screenshot at " << screenshot;
  const QColor drawn = panel_shot.pixelColor(centre);
  EXPECT_GT(drawn.red(), 180) << "the red disc of the window's small icon";
  EXPECT_LT(drawn.green(), 90);

  window.clear();
  Process click({"xdotool", "click", "1"});
  const auto clicked = [&window] {
    return !window.received(TRAY_CALLBACK_MESSAGE).empty() &&
           window.received(TRAY_CALLBACK_MESSAGE).back().lparam == win32::WM_LBUTTONUP;
  };
  EXPECT_TRUE(pump_until(clicked, std::chrono::seconds(10)));
  EXPECT_EQ(window.received(TRAY_CALLBACK_MESSAGE),
            (std::vector<test::ReceivedMessage>{
                {window.handle(), TRAY_CALLBACK_MESSAGE, TRAY_ICON_ID, win32::WM_LBUTTONDOWN},
                {window.handle(), TRAY_CALLBACK_MESSAGE, TRAY_ICON_ID, win32::WM_LBUTTONUP},
            }));

  EXPECT_EQ(tray.remove(), 1);
  EXPECT_EQ(platform::desktop_tray_icon(window.handle(), TRAY_ICON_ID), nullptr);
  pump_until([] { return false; }, std::chrono::milliseconds(200));
  panel.stop();
  xvfb.stop();
}

}  // namespace
}  // namespace lilan
