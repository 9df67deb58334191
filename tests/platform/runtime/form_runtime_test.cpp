/*
 * Drives the form runtime end to end inside a real Qt application. A fixed table of two window
 * descriptions and their controls is handed to runtime_initialise, and the start window is loaded
 * and shown. Each test then reads and writes control properties, feeds real mouse input through
 * the window, or waits on timers. Event handlers are plain functions that append what they saw to
 * one shared log, so tests compare that log's order and contents. Death tests run in a child
 * process and check exit code 255 and the error text when a description is unusable or a fatal
 * error comes up.
 */
#include "platform/runtime/form_runtime.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/fatal_error.h"
#include "platform/runtime/controls.h"
#include "platform/runtime/form_widgets.h"
#include "platform/runtime/media_controls.h"
#include "platform/runtime/picture_box.h"
#include "platform/runtime/skin_window_frame.h"
#include "platform/win32/icons.h"
#include "platform/win32/window_messages.h"
#include "platform/win32/window_registry.h"
#include "support/file_contents.h"
#include "support/gbk.h"
#include "support/qt_application.h"

namespace lilan::platform {
namespace {

using test::gbk;

// Ids of the two windows in kWindows. kOtherWindow has no controls, so any lookup of a kWindow
// control under it must fail.
constexpr std::int32_t kWindow = 0x52000001;
constexpr std::int32_t kOtherWindow = 0x52000002;
// Control ids, each used once within kWindow. A repeated id within one window is refused at
// initialise, as the duplicate death test checks.
constexpr std::int32_t kButton = 0x100;
constexpr std::int32_t kLabel = 0x101;
constexpr std::int32_t kEdit = 0x102;
constexpr std::int32_t kPicture = 0x103;
constexpr std::int32_t kTimer = 0x104;
constexpr std::int32_t kFrame = 0x105;
constexpr std::int32_t kIdleTimer = 0x106;
constexpr std::int32_t kRecorder = 0x107;
constexpr std::int32_t kPlayer = 0x108;
constexpr std::int32_t kDictation = 0x109;

// What the handlers saw, in order; handlers are plain functions, as in the program.
std::vector<std::string>& seen() {
  // A function-local static, so the log exists before any handler first runs and is shared by
  // every test in the process; SetUp clears it.
  static std::vector<std::string> events;
  return events;
}
// Set only by on_created. It starts true so that a false reading proves the created handler really
// ran while the window was hidden.
bool created_while_visible = true;
// Started in SetUp just before the window is loaded, so tick_times measure time from when the
// timer was built.
QElapsedTimer built_clock;
std::vector<qint64> tick_times;
// Hook a test sets to act from inside a timer tick. SetUp resets it to null so one test's hook
// never runs in the next.
void (*on_tick_extra)() = nullptr;

void on_created() {
  created_while_visible = window_widget(kWindow)->isVisible();
  seen().push_back("created");
}
void on_activated() { seen().push_back("activated"); }
// The position packs x in the low 16 bits and y in the high 16 bits, relative to the button. A
// press at window point 100,220 on the button at 88,216 logs "press 12,4".
void on_press(std::int32_t position, std::int32_t keys) {
  seen().push_back("press " + std::to_string(position & 0xFFFF) + "," +
                   std::to_string(position >> 16) + " keys " + std::to_string(keys));
}
void on_release(std::int32_t position, std::int32_t) {
  seen().push_back("release " + std::to_string(position & 0xFFFF) + "," +
                   std::to_string(position >> 16));
}
// Records each tick's time since the build, then runs the test's hook if one is set. The hook may
// destroy the timer or close the window from inside the tick.
void on_tick() {
  tick_times.push_back(built_clock.elapsed());
  if (on_tick_extra) on_tick_extra();
}

// Each binding pairs an event number with a handler of the shape that event passes: plain for the
// window events, position and keys for the button events.
constexpr std::array kWindowEvents{
    EventBinding{EVENT_NUMBER_WINDOW_CREATED, PlainHandler{on_created}},
    EventBinding{EVENT_NUMBER_WINDOW_FIRST_ACTIVATED, PlainHandler{on_activated}}};
constexpr std::array kButtonEvents{
    EventBinding{EVENT_NUMBER_BUTTON_PRESSED, PointerHandler{on_press}},
    EventBinding{EVENT_NUMBER_BUTTON_RELEASED, PointerHandler{on_release}}};
constexpr std::array kTimerEvents{EventBinding{EVENT_NUMBER_TIMER_TICK, PlainHandler{on_tick}}};

// The timer rows give a place that is stored but never drawn: control_widget returns null for
// kTimer while PROP_LEFT still reads 280. The frame's stored left of -40 is likewise kept as
// stored while its strip spans the window's top.
constexpr std::array kControls{
    ControlDescription{.id = kLabel,
                       .type = ControlType::SkinLabel,
                       .left = 0,
                       .top = 256,
                       .width = 312,
                       .height = 40,
                       .text = "\xC4\xA3\xC4\xE2"},  // 模拟
    ControlDescription{.id = kPicture,
                       .type = ControlType::PictureBox,
                       .left = 72,
                       .top = 72,
                       .width = 152,
                       .height = 128,
                       .visible = false},
    ControlDescription{.id = kButton,
                       .type = ControlType::SkinButton,
                       .left = 88,
                       .top = 216,
                       .width = 120,
                       .height = 40,
                       .text = "OK",
                       .events = kButtonEvents},
    ControlDescription{.id = kTimer,
                       .type = ControlType::Timer,
                       .left = 280,
                       .top = 96,
                       .width = 32,
                       .height = 32,
                       .timer_period_ms = 60,
                       .events = kTimerEvents},
    ControlDescription{.id = kIdleTimer,
                       .type = ControlType::Timer,
                       .left = 280,
                       .top = 160,
                       .width = 32,
                       .height = 32,
                       .timer_period_ms = 200},
    ControlDescription{.id = kEdit,
                       .type = ControlType::SkinEditBox,
                       .left = 24,
                       .top = 48,
                       .width = 248,
                       .height = 144},
    ControlDescription{.id = kFrame,
                       .type = ControlType::SkinWindowFrame,
                       .left = -40,
                       .top = 8,
                       .width = 48,
                       .height = 48},
    ControlDescription{.id = kRecorder, .type = ControlType::Recorder},
    ControlDescription{.id = kPlayer, .type = ControlType::MediaPlayer},
    ControlDescription{.id = kDictation, .type = ControlType::DictationControl},
};

// kOtherWindow has no events and no controls. It lets tests load a second window and check that
// lookups never cross windows.
constexpr std::array kWindows{
    WindowDescription{.id = kWindow,
                      .left = 50,
                      .top = 50,
                      .width = 313,
                      .height = 295,
                      .events = kWindowEvents,
                      .controls = kControls},
    WindowDescription{.id = kOtherWindow, .left = 400, .top = 50, .width = 100, .height = 100},
};

class FormRuntime : public ::testing::Test {
 protected:
  // The order matters. The log is cleared after initialise but before loading, so the created
  // handler's entry survives. The clock starts just before the load, so ticks count from the
  // build. The exposure wait and one event pass let the window come up before a test starts.
  void SetUp() override {
    test::qt_application();
    runtime_initialise(kWindows);
    seen().clear();
    tick_times.clear();
    on_tick_extra = nullptr;
    built_clock.start();
    load_start_window(kWindow);
    window_ = window_widget(kWindow)->windowHandle();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    QCoreApplication::processEvents();
  }
  // kOtherWindow is unloaded too, though most tests never load it. The event pass lets the close
  // finish before the next SetUp.
  void TearDown() override {
    unload_window(kWindow);
    unload_window(kOtherWindow);
    QCoreApplication::processEvents();
  }

  // Real input through the window, as the platform delivers it, so Qt's own routing of a
  // release to the widget that took the press applies.
  void press(QPoint at) { QTest::mousePress(window_, Qt::LeftButton, {}, at); }
  // The event pass after a release means the log is read only once the release's dispatch has
  // settled.
  void release(QPoint at) {
    QTest::mouseRelease(window_, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
  }

  QWindow* window_ = nullptr;
};

// Compares each control's geometry, text and visibility with kControls, including a hidden picture
// box and a timer that has no widget.
TEST_F(FormRuntime, BuildsEveryControlWithItsStoredSettings) {
  EXPECT_EQ(window_widget(kWindow)->geometry().size(), QSize(313, 295));
  EXPECT_TRUE(window_widget(kWindow)->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(control_widget(kWindow, kButton)->geometry(), QRect(88, 216, 120, 40));
  EXPECT_EQ(control_get_text(kWindow, kLabel, PROP_TEXT), gbk("模拟"));
  EXPECT_EQ(control_get_text(kWindow, kButton, PROP_TEXT), "OK");
  EXPECT_FALSE(control_widget(kWindow, kPicture)->isVisible());
  EXPECT_EQ(control_get_property(kWindow, kPicture, PROP_VISIBLE), PropertyValue(false));
  EXPECT_EQ(control_widget(kWindow, kTimer), nullptr);
  EXPECT_EQ(control_get_property(kWindow, kTimer, PROP_LEFT), PropertyValue(280));
  // The frame's strip spans the window's top, whatever its stored place.
  EXPECT_EQ(control_widget(kWindow, kFrame)->geometry(),
            QRect(0, 0, 313, SkinWindowFrame::kStripHeight));
  // The stored left stays -40 even though the strip's widget sits at 0,0.
  EXPECT_EQ(control_get_property(kWindow, kFrame, PROP_LEFT), PropertyValue(-40));
}

TEST_F(FormRuntime, WindowIsRegisteredWithTheProgramIconUntilItCloses) {
  const std::int32_t handle = window_handle(kWindow);
  ASSERT_NE(handle, 0);
  EXPECT_EQ(win32::IsWindow(handle), 1);
  // Asks the window for its small icon through the Win32-style message layer. A non-null image
  // means the program icon was attached at load.
  const auto icon = win32::SendMessageA(handle, win32::WM_GETICON, win32::ICON_SMALL, 0);
  EXPECT_FALSE(icon_image(icon).isNull());
  // After the unload, both the handle check and window_handle report 0.
  unload_window(kWindow);
  EXPECT_EQ(win32::IsWindow(handle), 0);
  EXPECT_EQ(window_handle(kWindow), 0);
}

TEST_F(FormRuntime, ControlExistsOnlyForItsOwnType) {
  EXPECT_TRUE(control_exists(kWindow, kLabel, ControlType::SkinLabel));
  EXPECT_FALSE(control_exists(kWindow, kLabel, ControlType::SkinButton));
  EXPECT_FALSE(control_exists(kWindow, 0x999, ControlType::SkinLabel));
  EXPECT_FALSE(control_exists(kOtherWindow, kLabel, ControlType::SkinLabel));
  // The window itself is reached under the reserved id CONTROL_WINDOW_ITSELF with type Window.
  EXPECT_TRUE(control_exists(kWindow, CONTROL_WINDOW_ITSELF, ControlType::Window));
}

TEST_F(FormRuntime, CreatedRunsBeforeShownAndFirstActivationOnlyOnce) {
  // The created handler ran before the window became visible: on_created read isVisible as false.
  EXPECT_FALSE(created_while_visible);
  EXPECT_TRUE(window_widget(kWindow)->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([] { return seen().size() >= 2; }, 2000));
  EXPECT_EQ(seen(), (std::vector<std::string>{"created", "activated"}));

  // Switching to the other window and back must not raise the first-activation event again, so the
  // log stays at two entries.
  load_start_window(kOtherWindow);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_widget(kOtherWindow)));
  window_widget(kWindow)->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_widget(kWindow)));
  QCoreApplication::processEvents();
  EXPECT_EQ(seen(), (std::vector<std::string>{"created", "activated"}));
}

struct EdgeCase {
  std::int32_t property;
  std::int32_t given;
  std::int32_t read_back;
};

TEST_F(FormRuntime, EdgesAreClampedAndSizesNeverNegative) {
  // Positions are clamped to -32627..32627 and sizes are floored at 0. So -100000000 reads back
  // -32627, 32628 and 2147483647 read back 32627, and width -5 reads back 0.
  const EdgeCase cases[] = {
      {PROP_LEFT, 24, 24},        {PROP_LEFT, -100000000, -32627}, {PROP_LEFT, 32628, 32627},
      {PROP_TOP, -32627, -32627}, {PROP_TOP, 2147483647, 32627},   {PROP_WIDTH, -5, 0},
      {PROP_HEIGHT, 77, 77},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.property) + " = " + std::to_string(c.given));
    EXPECT_TRUE(control_set_property(kWindow, kEdit, c.property, c.given));
    EXPECT_EQ(control_get_property(kWindow, kEdit, c.property), PropertyValue(c.read_back));
  }
  // The widget itself gets the clamped value, not only the property read.
  control_set_property(kWindow, kEdit, PROP_LEFT, -100000000);
  EXPECT_EQ(control_widget(kWindow, kEdit)->x(), -32627);
  // The same clamp applies to the window, reached with CONTROL_WINDOW_ITSELF: 99999 reads back
  // 32627.
  EXPECT_TRUE(control_set_property(kWindow, CONTROL_WINDOW_ITSELF, PROP_LEFT, 99999));
  EXPECT_EQ(control_get_property(kWindow, CONTROL_WINDOW_ITSELF, PROP_LEFT), PropertyValue(32627));
}

TEST_F(FormRuntime, TextsComeBackByteForByte) {
  // A GBK chat log with CRLF line ends plus a bare CR must read back unchanged. No step may
  // normalise line ends or re-encode the bytes.
  const GbkText log = gbk("我:你好\r\n阿砾:在\r\n") + "\r lone";
  ASSERT_TRUE(control_set_property(kWindow, kEdit, PROP_TEXT, log));
  EXPECT_EQ(control_get_text(kWindow, kEdit, PROP_TEXT), log);
  ASSERT_TRUE(control_set_property(kWindow, kButton, PROP_TEXT, gbk("正在听音")));
  EXPECT_EQ(control_get_text(kWindow, kButton, PROP_TEXT), gbk("正在听音"));
  // An empty text is a valid value and reads back as an empty GbkText, not as 0.
  ASSERT_TRUE(control_set_property(kWindow, kLabel, PROP_TEXT, GbkText()));
  EXPECT_EQ(control_get_property(kWindow, kLabel, PROP_TEXT), PropertyValue(GbkText()));
}

TEST_F(FormRuntime, PropertiesAControlDoesNotHaveOrWrongKindsAreRefused) {
  // Each refusal returns false. Refused are a property the control type lacks, a value of the
  // wrong kind, an unknown control id, and a control looked up under the wrong window.
  EXPECT_FALSE(control_set_property(kWindow, kButton, PROP_PICTURE, ByteSet{1}));
  EXPECT_FALSE(control_set_property(kWindow, kButton, PROP_LABEL_VISIBLE, true));
  EXPECT_FALSE(control_set_property(kWindow, kLabel, PROP_TEXT, 5));
  EXPECT_FALSE(control_set_property(kWindow, kLabel, PROP_LEFT, GbkText("x")));
  EXPECT_FALSE(control_set_property(kWindow, 0x999, PROP_LEFT, 1));
  EXPECT_FALSE(control_set_property(kOtherWindow, kLabel, PROP_LEFT, 1));
  // Reading from an unknown control gives the integer 0. Reading the text of a control without
  // text gives an empty string.
  EXPECT_EQ(control_get_property(kWindow, 0x999, PROP_TEXT), PropertyValue(0));
  EXPECT_EQ(control_get_text(kWindow, kTimer, PROP_TEXT), "");
}

// On a label, PROP_LABEL_VISIBLE and PROP_VISIBLE read and write the same flag, and the widget's
// visibility follows it.
TEST_F(FormRuntime, LabelVisibleAndVisibleAreOneState) {
  ASSERT_TRUE(control_set_property(kWindow, kLabel, PROP_LABEL_VISIBLE, false));
  EXPECT_FALSE(control_widget(kWindow, kLabel)->isVisible());
  EXPECT_EQ(control_get_property(kWindow, kLabel, PROP_VISIBLE), PropertyValue(false));
  ASSERT_TRUE(control_set_property(kWindow, kLabel, PROP_VISIBLE, true));
  EXPECT_EQ(control_get_property(kWindow, kLabel, PROP_LABEL_VISIBLE), PropertyValue(true));
  EXPECT_TRUE(control_widget(kWindow, kLabel)->isVisible());
}

// Reads a file from the build's asset directory into the byte set that a picture property takes.
ByteSet read_asset(const char* name) {
  const std::string bytes = test::read_file(std::filesystem::path(LILAN_ASSETS_DIR) / name);
  return ByteSet(bytes.begin(), bytes.end());
}

TEST_F(FormRuntime, PictureBoxPlaysAnAnimatedGifAndTheEmptyByteSetDropsIt) {
  const ByteSet gif = read_asset("listening_animation.gif");
  ASSERT_GT(gif.size(), 100u);
  auto* box = static_cast<PictureBox*>(control_widget(kWindow, kPicture));

  // Setting a GIF starts its animation, and the property returns the same bytes.
  ASSERT_TRUE(control_set_property(kWindow, kPicture, PROP_PICTURE, gif));
  EXPECT_TRUE(box->is_animating());
  EXPECT_EQ(control_get_property(kWindow, kPicture, PROP_PICTURE), PropertyValue(gif));

  // Bytes that are not an image are refused, and the running animation is left as it was.
  EXPECT_FALSE(control_set_property(kWindow, kPicture, PROP_PICTURE, ByteSet{'n', 'o'}));
  EXPECT_TRUE(box->is_animating());

  // The empty byte set is accepted and clears the picture, stopping the animation.
  ASSERT_TRUE(control_set_property(kWindow, kPicture, PROP_PICTURE, ByteSet{}));
  EXPECT_FALSE(box->is_animating());
  EXPECT_EQ(control_get_property(kWindow, kPicture, PROP_PICTURE), PropertyValue(ByteSet{}));
}

// The button: 88,216 to 208,256; the label below it, the log above it.
TEST_F(FormRuntime, PressAndReleaseOnTheButtonRaiseFourThenFive) {
  // A press at 100,220 and a release at 110,230 are logged relative to the button at 88,216, as
  // 12,4 and 22,14, with the press first.
  press({100, 220});
  release({110, 230});
  EXPECT_EQ(seen().back(), "release 22,14");
  EXPECT_EQ(seen()[seen().size() - 2], "press 12,4 keys 1");
}

TEST_F(FormRuntime, ReleaseAwayFromTheButtonRaisesNothing) {
  // Release points on the label, over the log, and outside the window on both sides. Each must
  // leave only the press in the log.
  const QPoint away[] = {{40, 270}, {150, 100}, {-30, -30}, {500, 500}};
  for (QPoint at : away) {
    seen().clear();
    press({100, 220});
    release(at);
    EXPECT_EQ(seen(), (std::vector<std::string>{"press 12,4 keys 1"})) << at.x() << "," << at.y();
  }
}

TEST_F(FormRuntime, PressElsewhereInTheWindowThenReleaseOverTheButtonRaisesFive) {
  seen().clear();
  // Only the release reaches the button's handler, logged at 150-88,240-216, which is 62,24.
  press({40, 270});  // on the label
  release({150, 240});
  EXPECT_EQ(seen(), (std::vector<std::string>{"release 62,24"}));
}

TEST_F(FormRuntime, HiddenButtonRaisesNothing) {
  // Once hidden, the button takes no input, so neither event reaches its handlers.
  control_set_property(kWindow, kButton, PROP_VISIBLE, false);
  seen().clear();
  press({100, 220});
  release({100, 220});
  EXPECT_TRUE(seen().empty());
}

TEST_F(FormRuntime, TimerCountsFromTheBuildAndDestroyingItInItsTickStopsIt) {
  ASSERT_TRUE(QTest::qWaitFor([] { return tick_times.size() >= 2; }, 2000));
  // With a 60 ms period, the first two ticks come at least 60 and 120 ms after the build.
  EXPECT_GE(tick_times[0], 60);
  EXPECT_GE(tick_times[1], 120);
  // Destroying the timer from inside its own tick must remove it and stop all further ticks. The
  // 200 ms wait below would allow about three more ticks if it kept running.
  on_tick_extra = [] { control_destroy(kWindow, kTimer); };
  ASSERT_TRUE(
      QTest::qWaitFor([] { return !control_exists(kWindow, kTimer, ControlType::Timer); }, 2000));
  const auto ticks = tick_times.size();
  QTest::qWait(200);
  EXPECT_EQ(tick_times.size(), ticks);
  EXPECT_FALSE(control_exists(kWindow, kTimer, ControlType::Timer));
}

TEST_F(FormRuntime, DestroyedControlIsGoneAtOnce) {
  // control_destroy takes effect before it returns: the lookup, the property write and the widget
  // access all fail at once.
  control_destroy(kWindow, kLabel);
  EXPECT_FALSE(control_exists(kWindow, kLabel, ControlType::SkinLabel));
  EXPECT_FALSE(control_set_property(kWindow, kLabel, PROP_TEXT, GbkText("x")));
  EXPECT_EQ(control_widget(kWindow, kLabel), nullptr);
  control_destroy(kWindow, kLabel);  // twice is harmless
}

TEST_F(FormRuntime, ProcessEventsAndDelayDispatchWindowEvents) {
  // The call is queued before the log is cleared, so its entry appears only if process_events
  // dispatches pending events.
  QMetaObject::invokeMethod(
      qApp, [] { seen().push_back("queued"); }, Qt::QueuedConnection);
  seen().clear();
  process_events();
  EXPECT_EQ(seen(), (std::vector<std::string>{"queued"}));

  tick_times.clear();
  QElapsedTimer clock;
  clock.start();
  // delay_with_events waits the full time and keeps dispatching meanwhile, so the 60 ms timer
  // ticks at least once in 150 ms.
  delay_with_events(150);
  EXPECT_GE(clock.elapsed(), 150);
  EXPECT_GE(tick_times.size(), 1u);
  clock.restart();
  // Zero and negative delays return at once.
  delay_with_events(0);
  delay_with_events(-5);
  EXPECT_LT(clock.elapsed(), 100);
}

// What the components themselves do is tested with them; here, that each call reaches the
// control's own component and no other.
TEST_F(FormRuntime, MediaControlsReachTheirComponentsByControlId) {
  // The recorder accepts format 1 and refuses format 3. A call aimed at a control of another type,
  // or at the right id in another window, returns false.
  EXPECT_TRUE(recorder_set_format(kWindow, kRecorder, 1, 8000, 16));
  EXPECT_FALSE(recorder_set_format(kWindow, kRecorder, 3, 8000, 16));
  EXPECT_FALSE(recorder_set_format(kWindow, kPlayer, 1, 8000, 16));
  EXPECT_FALSE(recorder_set_format(kOtherWindow, kRecorder, 1, 8000, 16));
  EXPECT_FALSE(player_open(kWindow, kPlayer, "D:\\missing.mp3"));
  EXPECT_FALSE(player_play(kWindow, kRecorder, -1));
  EXPECT_FALSE(start_dictation(kWindow, kDictation, 2, 1));  // no Chinese model
  EXPECT_FALSE(start_dictation(kWindow, kButton, 1, 1));
}

TEST_F(FormRuntime, CloseButtonUnloadsTheWindowAndItsControls) {
  auto* frame = static_cast<SkinWindowFrame*>(control_widget(kWindow, kFrame));
  // The close part's centre is read from the frame itself, so the test follows any change to the
  // strip's layout.
  const QPoint close = frame->part_rect(SkinWindowFrame::Part::Close).center();
  press(close);
  // No event pass comes after this release, so the unload must happen during the release's own
  // dispatch.
  QTest::mouseRelease(window_, Qt::LeftButton, {}, close);
  EXPECT_FALSE(window_is_loaded(kWindow));
  EXPECT_FALSE(control_exists(kWindow, kButton, ControlType::SkinButton));
  EXPECT_EQ(window_handle(kWindow), 0);
  // Runs any events the close left behind before TearDown.
  QCoreApplication::processEvents();
}

TEST_F(FormRuntime, DraggingTheCaptionStripMovesTheWindow) {
  const QPoint start = window_widget(kWindow)->pos();
  // Pressing at 40,10 on the strip and moving to 70,30 drags the window by 30,20. The release at
  // the same local point then ends the drag.
  press({40, 10});
  QTest::mouseMove(window_, {70, 30});
  // The window followed the pointer, so the pointer is over the strip's same point again.
  release({40, 10});
  EXPECT_EQ(window_widget(kWindow)->pos(), start + QPoint(30, 20));
}

TEST_F(FormRuntime, MessageLoopEndsWhenTheLastWindowClosesInsideANestedWait) {
  on_tick_extra = [] {
    // The hook clears itself first, so ticks during the nested wait do not start another nested
    // wait.
    on_tick_extra = nullptr;
    // Closed from a nested dispatch inside a handler that then waits on.
    QTimer::singleShot(10, [] { window_widget(kWindow)->close(); });
    delay_with_events(100);
    seen().push_back("handler went on");
  };
  // kOtherWindow is not loaded here, so closing kWindow closes the last window. The loop must
  // still return only after the waiting handler has finished, which the log's last entry shows.
  run_message_loop();
  EXPECT_FALSE(window_is_loaded(kWindow));
  EXPECT_EQ(seen().back(), "handler went on");
}

TEST(FormRuntimeDeathTest, NoHandlerRunsWhileTheErrorBoxIsUp) {
  // The presenter set here waits 300 ms with events while the box is up. The expected output shows
  // program_is_ending reads 1 and not one tick handler ran in that time.
  EXPECT_EXIT(
      {
        test::qt_application();
        runtime_initialise(kWindows);
        load_start_window(kWindow);
        set_error_box_presenter([](std::string_view, std::string_view) {
          // The box's own event loop: the 60 ms timer comes due several times meanwhile.
          const auto before = tick_times.size();
          delay_with_events(300);
          std::fprintf(stderr, "ending=%d ticks=%zu\n", program_is_ending() ? 1 : 0,
                       tick_times.size() - before);
        });
        fatal_runtime_error(4, "x");
      },
      ::testing::ExitedWithCode(255), "ending=1 ticks=0\n");
}

// A timer tick bound to a pointer handler, whose shape does not match what the event passes.
constexpr std::array kBadBindings{EventBinding{EVENT_NUMBER_TIMER_TICK, PointerHandler{on_press}}};
constexpr std::array kBadControls{ControlDescription{
    .id = 7, .type = ControlType::Timer, .timer_period_ms = 5, .events = kBadBindings}};
// Two controls in one window share id 7.
constexpr std::array kDuplicateControls{
    ControlDescription{.id = 7, .type = ControlType::SkinLabel},
    ControlDescription{.id = 7, .type = ControlType::SkinButton}};
constexpr std::array kBadWindows{WindowDescription{.id = 1, .controls = kBadControls}};
constexpr std::array kDuplicateWindows{WindowDescription{.id = 1, .controls = kDuplicateControls}};

TEST(FormRuntimeDeathTest, UnusableDescriptionsEndTheProgramInInitialise) {
  // Both kinds of unusable description end the program inside runtime_initialise, with the same
  // error text and exit code 255.
  EXPECT_EXIT(
      {
        test::qt_application();
        runtime_initialise(kBadWindows);
      },
      ::testing::ExitedWithCode(255), "运行时出错!载入窗口模板数据段出错!");
  EXPECT_EXIT(
      {
        test::qt_application();
        runtime_initialise(kDuplicateWindows);
      },
      ::testing::ExitedWithCode(255), "运行时出错!载入窗口模板数据段出错!");
}

TEST(FormRuntimeDeathTest, LoadingAWindowWithoutADescriptionEndsTheProgram) {
  // Loading an id that has no window description ends the program with its own error text.
  EXPECT_EXIT(
      {
        test::qt_application();
        runtime_initialise(kWindows);
        load_start_window(0x12345);
      },
      ::testing::ExitedWithCode(255), "运行时出错!载入启动窗口失败");
}

}  // namespace
}  // namespace lilan::platform
