// Handlers running nested inside the typing effect's waits, as the real window delivers them.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "app/typing_effect.h"
#include "platform/events.h"
#include "platform/runtime/controls.h"
#include "platform/runtime/form_runtime.h"
#include "platform/runtime/form_widgets.h"
#include "support/qt_application.h"

namespace lilan {
namespace {

using namespace platform;

constexpr std::int32_t kWindow = 0x52000011;
constexpr std::int32_t kLabel = 0x201;
constexpr std::int32_t kButton = 0x202;

// A global because the press handler is a plain function with no context. Each entry is the label
// text seen at one press, and SetUp clears it.
std::vector<std::string> label_at_press;

void on_press(std::int32_t, std::int32_t) {
  label_at_press.push_back(control_get_text(kWindow, kLabel, PROP_TEXT));
}
void on_release(std::int32_t, std::int32_t) {}

constexpr std::array kButtonEvents{
    EventBinding{EVENT_NUMBER_BUTTON_PRESSED, PointerHandler{on_press}},
    EventBinding{EVENT_NUMBER_BUTTON_RELEASED, PointerHandler{on_release}}};
// The label has no position set. The button covers x 88 to 207 and y 216 to 255, so the point
// (100, 220) used below falls on it.
constexpr std::array kControls{
    ControlDescription{.id = kLabel, .type = ControlType::SkinLabel, .width = 300, .height = 40},
    ControlDescription{.id = kButton,
                       .type = ControlType::SkinButton,
                       .left = 88,
                       .top = 216,
                       .width = 120,
                       .height = 40,
                       .events = kButtonEvents}};
constexpr std::array kWindows{
    WindowDescription{.id = kWindow, .width = 313, .height = 295, .controls = kControls}};

class NestedEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    test::qt_application();
    runtime_initialise(kWindows);
    load_start_window(kWindow);
    // The test stops here if the window never shows, since the later clicks need a visible window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_widget(kWindow)));
    label_at_press.clear();
  }
  void TearDown() override {
    // The observer is cleared before unloading so a pending action cannot fire during teardown.
    set_process_events_observer({});
    unload_window(kWindow);
  }

  // Runs the action once, from the first event dispatch after the label holds two pieces,
  // that is inside the pause before the third.
  static void after_two_pieces(void (*action)()) {
    // A static, because the observer lambda captures nothing. std::exchange hands the action to
    // the timer and leaves null, so the action runs only once. The zero-delay timer runs it at the
    // next dispatch, still inside the typing wait.
    static void (*pending)() = nullptr;
    pending = action;
    set_process_events_observer([] {
      if (pending && control_get_text(kWindow, kLabel, PROP_TEXT) == "ab") {
        QTimer::singleShot(0, std::exchange(pending, nullptr));
      }
    });
  }
};

TEST_F(NestedEvents, APressOnTheButtonIsHandledBetweenTwoPieces) {
  after_two_pieces([] {
    QWindow* window = window_widget(kWindow)->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, {100, 220});
    QTest::mouseRelease(window, Qt::LeftButton, {}, {100, 220});
  });
  // The true result means the whole text was typed even though a click was handled midway.
  EXPECT_TRUE(type_text_into_control(kWindow, kLabel, "abcd", 50));
  // Exactly one press was recorded, and it saw "ab", so the handler ran nested between the second
  // and third pieces.
  EXPECT_EQ(label_at_press, (std::vector<std::string>{"ab"}));
  EXPECT_EQ(control_get_text(kWindow, kLabel, PROP_TEXT), "abcd");
}

TEST_F(NestedEvents, TheWindowClosedDuringAPauseEndsTheTypingWithoutACrash) {
  after_two_pieces([] { window_widget(kWindow)->close(); });
  // The typing reports false once its window has gone.
  EXPECT_FALSE(type_text_into_control(kWindow, kLabel, "abcd", 50));
  EXPECT_FALSE(window_is_loaded(kWindow));
  // Setting a property on a control of the unloaded window fails with false.
  EXPECT_FALSE(control_set_property(kWindow, kLabel, PROP_TEXT, GbkText("x")));
}

}  // namespace
}  // namespace lilan
