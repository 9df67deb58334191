/*
 * Tests the main window that load_main_window builds and how the whole program ends. The
 * MainWindow fixture loads the window on a fake taskbar, with no usable input device and a known
 * welcome address, and waits for activation. Its tests check the control layout, the one-time tray
 * icon, the start-up timer, the listening indicator and dictation results. The death tests run
 * program_start in a child process and match its exit code and the lines its exit routines print
 * to stderr.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "app/listening_animation.h"
#include "app/listening_indicator.h"
#include "app/settings.h"
#include "app/window_ids.h"
#include "platform/runtime/controls.h"
#include "platform/runtime/exit_routines.h"
#include "platform/runtime/fatal_error.h"
#include "platform/runtime/form_runtime.h"
#include "platform/runtime/form_widgets.h"
#include "platform/runtime/picture_box.h"
#include "platform/win32/notification_area.h"
#include "support/gbk.h"
#include "support/platform_config_guard.h"
#include "support/qt_application.h"
#include "tray/tray_test_support.h"

namespace lilan {
namespace {

using platform::control_exists;
using platform::control_get_property;
using platform::control_get_text;
using platform::ControlType;
using platform::PropertyValue;
using test::gbk;

// The main window as program_start builds it, without the message loop, on a fake taskbar.
class MainWindow : public ::testing::Test {
 protected:
  // Settings are saved before they change. built_ starts before loading, so the timer test
  // measures from the window's creation.
  void SetUp() override {
    test::qt_application();
    // No input device, so the start-up timer's dictation cannot start.
    config_.config().audio_input_device = "lilan-no-such-device";
    saved_settings_ = system_settings();
    system_settings().welcome_site_address = "https://lilan.example/";
    built_.start();
    load_main_window();
    // The first activation adds the tray icon that the tests inspect.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
  }
  void TearDown() override {
    // The window is unloaded before the settings come back. processEvents then runs events the
    // unload left queued.
    unload_main_window();
    system_settings() = saved_settings_;
    QCoreApplication::processEvents();
  }

  static QWidget* window() { return platform::window_widget(WINDOW_MAIN); }

  test::PlatformConfigGuard config_;
  SystemSettings saved_settings_;
  test::FakeTaskbar taskbar_;
  QElapsedTimer built_;
};

// Each control must exist with its type at its left and top position; the frame's left of -40 is
// expected as it is. The listening picture starts hidden and the typing label starts empty.
TEST_F(MainWindow, HoldsTheElevenControlsOfTheDescription) {
  struct Expected {
    std::int32_t id;
    ControlType type;
    std::int32_t left;
    std::int32_t top;
  };
  const Expected controls[] = {
      {CTRL_TYPING_LABEL, ControlType::SkinLabel, 0, 256},
      {CTRL_LISTENING_PICTURE, ControlType::PictureBox, 72, 72},
      {CTRL_TALK_BUTTON, ControlType::SkinButton, 88, 216},
      {CTRL_SPARE_TIMER, ControlType::Timer, 280, 160},
      {CTRL_RECORDER, ControlType::Recorder, 280, 128},
      {CTRL_STARTUP_TIMER, ControlType::Timer, 280, 96},
      {CTRL_LISTENING_LABEL, ControlType::SkinLabel, 72, 40},
      {CTRL_SPEECH_RECOGNIZER, ControlType::DictationControl, 280, 64},
      {CTRL_MEDIA_PLAYER, ControlType::MediaPlayer, 280, 32},
      {CTRL_CHAT_LOG, ControlType::SkinEditBox, 24, 48},
      {CTRL_WINDOW_SKIN, ControlType::SkinWindowFrame, -40, 8},
  };
  for (const Expected& c : controls) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(control_exists(WINDOW_MAIN, c.id, c.type));
    EXPECT_EQ(control_get_property(WINDOW_MAIN, c.id, platform::PROP_LEFT), PropertyValue(c.left));
    EXPECT_EQ(control_get_property(WINDOW_MAIN, c.id, platform::PROP_TOP), PropertyValue(c.top));
  }
  EXPECT_EQ(window()->size(), QSize(313, 295));
  EXPECT_EQ(control_get_text(WINDOW_MAIN, CTRL_TALK_BUTTON, platform::PROP_TEXT), gbk("按住识别"));
  EXPECT_EQ(control_get_text(WINDOW_MAIN, CTRL_LISTENING_LABEL, platform::PROP_TEXT),
            gbk("识别中"));
  EXPECT_EQ(control_get_text(WINDOW_MAIN, CTRL_TYPING_LABEL, platform::PROP_TEXT), "");
  EXPECT_FALSE(platform::control_widget(WINDOW_MAIN, CTRL_LISTENING_PICTURE)->isVisible());
}

// Creation sends 20 × 150 = 3000 WM_MOUSEMOVE messages to the notification toolbar and none to the
// overflow toolbar.
TEST_F(MainWindow, CreatedEventSweptTheTaskbarsNotificationToolbar) {
  EXPECT_EQ(taskbar_.toolbar.received(win32::WM_MOUSEMOVE).size(), 20u * 150u);
  EXPECT_TRUE(taskbar_.overflow_toolbar.received(win32::WM_MOUSEMOVE).empty());
}

// One icon belongs to the main window, and its tip is the welcome text followed by the configured
// address. Activating the window again must add nothing.
TEST_F(MainWindow, FirstActivationAddsTheIconWithTheWelcomeTipOnlyOnce) {
  const auto icons = platform::notification_icons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].window, platform::window_handle(WINDOW_MAIN));
  EXPECT_NE(icons[0].icon, 0);  // the window's small icon, the program's own
  EXPECT_EQ(icons[0].tip,
            gbk("欢迎来和砾岚语音机器人聊天！等你好久了！官方网站：") + "https://lilan.example/");

  // Records only from here on, so the icon added during SetUp is not counted.
  test::ShellCallLog log;
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
  QCoreApplication::processEvents();
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(platform::notification_icons().size(), 1u);
}

// The start-up timer removes itself when it fires. Its absence within 8 s, and at least 5000 ms
// after loading began, shows that it fired although dictation could not start.
TEST_F(MainWindow, StartupTimerFiresOnceAfterFiveSecondsAndGoesEvenWhenDictationFails) {
  ASSERT_TRUE(control_exists(WINDOW_MAIN, CTRL_STARTUP_TIMER, ControlType::Timer));
  ASSERT_TRUE(QTest::qWaitFor(
      [] { return !control_exists(WINDOW_MAIN, CTRL_STARTUP_TIMER, ControlType::Timer); }, 8000));
  EXPECT_GE(built_.elapsed(), 5000);
  // A press meanwhile would have been handled as usual; the spare timer ticks on unbound.
  EXPECT_TRUE(control_exists(WINDOW_MAIN, CTRL_SPARE_TIMER, ControlType::Timer));
}

// Showing the indicator sets the animation, starts it and shows the label. Hiding it stops the
// animation, clears the picture to an empty ByteSet and hides the label.
TEST_F(MainWindow, ListeningIndicatorShowsAndHides) {
  auto* picture = static_cast<platform::PictureBox*>(
      platform::control_widget(WINDOW_MAIN, CTRL_LISTENING_PICTURE));
  show_listening_indicator();
  EXPECT_TRUE(picture->isVisible());
  EXPECT_TRUE(picture->is_animating());
  EXPECT_EQ(control_get_property(WINDOW_MAIN, CTRL_LISTENING_PICTURE, platform::PROP_PICTURE),
            PropertyValue(LISTENING_ANIMATION));
  EXPECT_EQ(control_get_property(WINDOW_MAIN, CTRL_LISTENING_LABEL, platform::PROP_LABEL_VISIBLE),
            PropertyValue(true));

  // Shown again, the picture is set anew: the animation starts over.
  ASSERT_TRUE(QTest::qWaitFor([picture] { return picture->current_frame() > 0; }, 2000));
  show_listening_indicator();
  EXPECT_EQ(picture->current_frame(), 0);
  EXPECT_TRUE(picture->isVisible());

  hide_listening_indicator();
  EXPECT_FALSE(picture->isVisible());
  EXPECT_FALSE(picture->is_animating());
  EXPECT_EQ(control_get_property(WINDOW_MAIN, CTRL_LISTENING_PICTURE, platform::PROP_PICTURE),
            PropertyValue(ByteSet{}));
  EXPECT_EQ(control_get_property(WINDOW_MAIN, CTRL_LISTENING_LABEL, platform::PROP_LABEL_VISIBLE),
            PropertyValue(false));
}

// Each of the three results, one of them empty, is accepted by dispatch_event. The log, the typing
// label and the picture must stay as they were.
TEST_F(MainWindow, DictationResultsChangeNothingTheUserSees) {
  const GbkText log = control_get_text(WINDOW_MAIN, CTRL_CHAT_LOG, platform::PROP_TEXT);
  for (const char* phrase : {"hello", "", "open the window"}) {
    EXPECT_TRUE(platform::dispatch_event(WINDOW_MAIN, CTRL_SPEECH_RECOGNIZER, EVENT_SPEECH_RESULT,
                                         {0, 0, phrase}));
  }
  EXPECT_EQ(control_get_text(WINDOW_MAIN, CTRL_CHAT_LOG, platform::PROP_TEXT), log);
  EXPECT_EQ(control_get_text(WINDOW_MAIN, CTRL_TYPING_LABEL, platform::PROP_TEXT), "");
  EXPECT_FALSE(platform::control_widget(WINDOW_MAIN, CTRL_LISTENING_PICTURE)->isVisible());
}

// The whole program in a child process: its exit code and what the exit routine left.
void print_icons_at_exit() {
  // Registered after program_start registered the tray icon's removal, so it runs after it.
  platform::register_exit_routine(
      [] { std::fprintf(stderr, "icons at exit=%zu\n", platform::notification_icons().size()); });
}

// The child's stderr must read icons shown=1, then icons at exit=0. So the icon existed while the
// window was open and was gone by the time the test's routine ran.
TEST(ProgramDeathTest, ClosingTheWindowEndsWithZeroAndRemovesTheTrayIcon) {
  EXPECT_EXIT(
      {
        test::qt_application();
        // Closes once the first activation added the icon, which a busy machine delays.
        auto* poll = new QTimer(&test::qt_application());
        QObject::connect(poll, &QTimer::timeout, [poll] {
          // Polls every 20 ms and gives up after 500 ticks, about 10 s, so the window still closes
          // if no icon appears.
          static int ticks = 0;
          if (platform::notification_icons().empty() && ++ticks < 500) return;
          poll->stop();
          std::fprintf(stderr, "icons shown=%zu\n", platform::notification_icons().size());
          print_icons_at_exit();
          // Closing the main window lets program_start return, and exit_program_normally then ends
          // the process with 0.
          platform::window_widget(WINDOW_MAIN)->close();
        });
        poll->start(20);
        program_start();
        platform::exit_program_normally();
      },
      ::testing::ExitedWithCode(0), "icons shown=1\nicons at exit=0\n");
}

// A fatal error 300 ms after start ends the process with 255. Its message, 运行时出错! followed by 9
// and x, comes before the routine's line, which still sees no icons.
TEST(ProgramDeathTest, FatalErrorEndsWith255AfterTheExitRoutineRemovedTheIcon) {
  EXPECT_EXIT(
      {
        test::qt_application();
        QTimer::singleShot(300, [] {
          print_icons_at_exit();
          platform::fatal_runtime_error(9, "x");
        });
        program_start();
      },
      ::testing::ExitedWithCode(255), "运行时出错!9x\nicons at exit=0\n");
}

}  // namespace
}  // namespace lilan
