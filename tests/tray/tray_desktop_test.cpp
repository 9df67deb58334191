// The notification-area icon on a real desktop tray: a private X server (Xvfb) with a small
// panel (trayer) that holds the system tray and starts after the icon was added. The icon is
// shown there with its tooltip, real pointer clicks on it reach the window procedure, and
// a screenshot of the panel is saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QToolTip>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/desktop_tray.h"
#include "platform/win32/icons.h"
#include "platform/win32/window_registry.h"
#include "support/child_process.h"
#include "support/gbk.h"
#include "support/qt_application.h"
#include "support/recording_window.h"
#include "support/wait_until.h"
#include "support/xvfb_display.h"
#include "tray/tray_icon.h"

namespace lilan {
namespace {

// Lets Qt handle events until the condition holds or the time is up.
bool pump_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  return test::wait_until(
      [&condition] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
      },
      limit, std::chrono::milliseconds(10));
}

// Runs a short command while Qt keeps handling events, so the command can talk to our windows.
void run_while_pumping(const std::vector<std::string>& arguments) {
  test::ChildProcess command(arguments, {});
  pump_until([&command] { return command.poll().has_value(); }, std::chrono::seconds(10));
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

TEST(DesktopTrayTest, ShowsTheIconOnceATrayAppearsAndDeliversRealClicks) {
  std::optional<test::XvfbDisplay> xvfb;
  try {
    xvfb.emplace();
  } catch (const std::exception&) {
    GTEST_SKIP() << "Xvfb cannot start here, so there is no desktop to test on";
  }

  // The application talks to this display alone; a missing session bus keeps Qt on the X11
  // tray protocol that the panel speaks.
  setenv("DISPLAY", xvfb->name().c_str(), 1);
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
  test::ChildProcess panel(panel_arguments, {});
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

  // Rest the pointer on the icon until its tooltip shows, and photograph the panel.
  run_while_pumping({"xdotool", "mousemove", x, y});
  EXPECT_TRUE(pump_until(&QToolTip::isVisible, std::chrono::seconds(10)));
  const std::filesystem::path screenshot =
      std::filesystem::path(LILAN_TEST_OUTPUT_DIR) / "tray_panel.png";
  std::filesystem::remove(screenshot);
  run_while_pumping({"import", "-window", "root", screenshot.string()});
  const QImage panel_shot(QString::fromStdString(screenshot.string()));
  ASSERT_FALSE(panel_shot.isNull()) << "no screenshot at " << screenshot;
  const QColor drawn = panel_shot.pixelColor(centre);
  EXPECT_GT(drawn.red(), 180) << "the red disc of the window's small icon";
  EXPECT_LT(drawn.green(), 90);

  // Real clicks on the icon reach the window as the shell reports them: the icon's callback
  // message with the icon's id and the mouse messages. A double click starts as a click.
  struct Click {
    std::vector<std::string> command;
    std::vector<win32::LPARAM> reported;
  };
  const Click clicks[] = {
      {{"xdotool", "click", "1"}, {win32::WM_LBUTTONDOWN, win32::WM_LBUTTONUP}},
      {{"xdotool", "click", "3"}, {win32::WM_RBUTTONDOWN, win32::WM_RBUTTONUP}},
      {{"xdotool", "click", "--repeat", "2", "--delay", "80", "1"},
       {win32::WM_LBUTTONDOWN, win32::WM_LBUTTONUP, win32::WM_LBUTTONDBLCLK, win32::WM_LBUTTONUP}},
  };
  for (const Click& click : clicks) {
    window.clear();
    test::ChildProcess clicking(click.command, {});
    const auto all_reported = [&window, &click] {
      return window.received(TRAY_CALLBACK_MESSAGE).size() >= click.reported.size();
    };
    EXPECT_TRUE(pump_until(all_reported, std::chrono::seconds(10))) << click.command.back();
    pump_until([] { return false; }, std::chrono::milliseconds(300));  // nothing more comes
    std::vector<test::ReceivedMessage> expected;
    for (const win32::LPARAM message : click.reported) {
      expected.push_back({window.handle(), TRAY_CALLBACK_MESSAGE, TRAY_ICON_ID, message});
    }
    EXPECT_EQ(window.received(TRAY_CALLBACK_MESSAGE), expected) << click.command.back();
    // The next click must not join this one into a double click.
    pump_until([] { return false; }, std::chrono::milliseconds(600));
  }

  EXPECT_EQ(tray.remove(), 1);
  EXPECT_EQ(platform::desktop_tray_icon(window.handle(), TRAY_ICON_ID), nullptr);
  pump_until([] { return false; }, std::chrono::milliseconds(200));
  panel.stop();
  xvfb.reset();
}

}  // namespace
}  // namespace lilan
