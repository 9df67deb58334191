/*
 * Tests type_text_into_control on a small window that holds one label and one button. The function
 * appends text to the label one piece per event-dispatch pass, pausing between pieces. The
 * fixture's process-events observer counts passes and snapshots the label at the start of each, so
 * pieces() can rebuild what each pass added. on_pass_ lets a test act on a given pass, and
 * on_press_action sets what a button press does. The function returns false when the label is
 * missing or disappears while typing.
 */
#include "app/typing_effect.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/runtime/controls.h"
#include "platform/runtime/form_runtime.h"
#include "platform/runtime/form_widgets.h"
#include "support/gbk.h"
#include "support/qt_application.h"

namespace lilan {
namespace {

using platform::ControlType;
using platform::PROP_TEXT;
using test::gbk;
using test::hex;

constexpr std::int32_t kWindow = 0x54000001;
constexpr std::int32_t kLabel = 0x201;
constexpr std::int32_t kButton = 0x202;

// What the button's press handler does, set per test; handlers are plain functions.
void (*on_press_action)() = nullptr;
// Bound to the button's pressed event; it does nothing until a test sets on_press_action.
void on_press(std::int32_t, std::int32_t) {
  if (on_press_action) on_press_action();
}

constexpr std::array kButtonEvents{platform::EventBinding{platform::EVENT_NUMBER_BUTTON_PRESSED,
                                                          platform::PointerHandler{on_press}}};
// The label sits at 0,0 in the 300 × 200 window. The button spans 100 to 200 across and 100 to 140
// down, which holds the point 150,120 that the press test clicks.
constexpr std::array kControls{
    platform::ControlDescription{
        .id = kLabel, .type = ControlType::SkinLabel, .width = 300, .height = 40},
    platform::ControlDescription{.id = kButton,
                                 .type = ControlType::SkinButton,
                                 .left = 100,
                                 .top = 100,
                                 .width = 100,
                                 .height = 40,
                                 .text = "Talk",
                                 .events = kButtonEvents},
};
constexpr std::array kWindows{
    platform::WindowDescription{.id = kWindow, .width = 300, .height = 200, .controls = kControls}};

GbkText label_text() { return platform::control_get_text(kWindow, kLabel, PROP_TEXT); }

class TypingEffect : public ::testing::Test {
 protected:
  // The observer is installed only after the window is exposed and pending events are processed,
  // so start-up passes are not counted.
  void SetUp() override {
    test::qt_application();
    platform::runtime_initialise(kWindows);
    platform::load_start_window(kWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(platform::window_widget(kWindow)->windowHandle()));
    QCoreApplication::processEvents();
    on_press_action = nullptr;
    // The label's text at the start of every pass shows what each earlier pass appended.
    platform::set_process_events_observer([this] {
      ++passes_;
      // A test may have destroyed the label, so it is read only if it still exists.
      if (platform::control_exists(kWindow, kLabel, ControlType::SkinLabel)) {
        snapshots_.push_back(label_text());
      }
      if (on_pass_) on_pass_(passes_);
    });
  }
  void TearDown() override {
    // Removing the observer first keeps the unload's own passes from taking snapshots or calling
    // on_pass_.
    platform::set_process_events_observer(nullptr);
    on_press_action = nullptr;
    platform::unload_window(kWindow);
    QCoreApplication::processEvents();
  }

  // The pieces appended, one per pass, read from the snapshots and the final text.
  std::vector<std::string> pieces() const {
    std::vector<std::string> result;
    std::vector<GbkText> texts = snapshots_;
    texts.push_back(label_text());
    for (std::size_t i = 1; i < texts.size(); ++i) {
      // For "ab c" the snapshots are "", "a", "ab" and "ab ", and the final text is "ab c", so the
      // differences are 61, 62, 20 and 63.
      EXPECT_TRUE(texts[i].starts_with(texts[i - 1])) << hex(texts[i]);
      result.push_back(hex(texts[i].substr(texts[i - 1].size())));
    }
    return result;
  }

  // Counts observer calls; on_pass_ receives this count, starting at 1.
  int passes_ = 0;
  std::vector<GbkText> snapshots_;
  std::function<void(int)> on_pass_;
};

struct PieceCase {
  const char* name;
  std::string text;
  std::vector<std::string> pieces;  // hex, one per pass
};

// A GBK lead byte takes the next byte with it even when that byte is ASCII, as 40 or 5C. A lead
// byte with nothing after it goes alone. CR LF is one piece, a lone CR becomes CR LF, and other
// control bytes pass unchanged.
TEST_F(TypingEffect, TypesOnePiecePerPassAndNeverSplitsACharacter) {
  const std::string two_chars = gbk("砾岚");
  const PieceCase cases[] = {
      {"ascii", "ab c", {"61", "62", "20", "63"}},
      {"double-byte", two_chars, {hex(two_chars.substr(0, 2)), hex(two_chars.substr(2))}},
      {"trail byte in the ASCII range", "\x81\x40\x81\x5Cz", {"81 40", "81 5C", "7A"}},
      {"CR LF", "a\r\nb", {"61", "0D 0A", "62"}},
      {"lone CR widened", "a\rb", {"61", "0D 0A", "62"}},
      {"CR before CR LF", "\r\r\n", {"0D 0A", "0D 0A"}},
      {"trailing CR", "x\r", {"78", "0D 0A"}},
      {"other control bytes as they are",
       "a\tb\nc\x7F\x01",
       {"61", "09", "62", "0A", "63", "7F", "01"}},
      {"lone trailing lead byte", "a\xC4", {"61", "C4"}},
      {"lead byte after a character",
       two_chars.substr(0, 2) + "\xB0",
       {hex(two_chars.substr(0, 2)), "B0"}},
  };
  for (const PieceCase& row : cases) {
    // Each row starts with an empty label and fresh counts, so pieces() sees only that row.
    platform::control_set_property(kWindow, kLabel, PROP_TEXT, GbkText());
    snapshots_.clear();
    passes_ = 0;
    const GbkText text = row.text;

    // A pause of 0 keeps the row fast while each piece still gets its own pass.
    EXPECT_TRUE(type_text_into_control(kWindow, kLabel, text, 0)) << row.name;

    EXPECT_EQ(pieces(), row.pieces) << row.name;
    EXPECT_EQ(text, row.text) << row.name;  // the caller's text is left alone
  }
}

// Empty text makes one pass and returns true at once, ignoring the 10-second pause, and leaves the
// label's text alone.
TEST_F(TypingEffect, EmptyTextDispatchesOnceWithoutPausing) {
  platform::control_set_property(kWindow, kLabel, PROP_TEXT, GbkText("kept"));
  QElapsedTimer clock;
  clock.start();

  EXPECT_TRUE(type_text_into_control(kWindow, kLabel, "", 10'000));

  EXPECT_LT(clock.elapsed(), 5'000);
  EXPECT_EQ(passes_, 1);
  EXPECT_EQ(label_text(), "kept");
}

TEST_F(TypingEffect, TextAlreadyInTheLabelStays) {
  platform::control_set_property(kWindow, kLabel, PROP_TEXT, gbk("你说："));
  // The new text is appended after what the label already holds.
  EXPECT_TRUE(type_text_into_control(kWindow, kLabel, gbk("好a"), 0));
  EXPECT_EQ(label_text(), gbk("你说：好a"));
}

TEST_F(TypingEffect, PauseZeroStillDispatchesBeforeEveryPiece) {
  // A zero-interval timer fires in every dispatch, so it sees the label before each piece.
  std::vector<GbkText> seen_by_events;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] { seen_by_events.push_back(label_text()); });
  watch.start(0);

  EXPECT_TRUE(type_text_into_control(kWindow, kLabel, "abc", 0));

  watch.stop();
  // Several ticks may see the same label between pieces. Dropping the repeats leaves one sighting
  // before each of a, b and c.
  seen_by_events.erase(std::unique(seen_by_events.begin(), seen_by_events.end()),
                       seen_by_events.end());
  EXPECT_EQ(seen_by_events, (std::vector<GbkText>{"", "a", "ab"}));
}

// With the pause omitted, the call waits at least TYPING_DELAY_MS before each of the two pieces.
// The 20 ms timer keeps ticking, so events are still processed during the waits.
TEST_F(TypingEffect, OmittedPauseWaitsTheDefaultBeforeEachPieceAndKeepsDispatching) {
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(20);
  QElapsedTimer clock;
  clock.start();

  EXPECT_TRUE(type_text_into_control(kWindow, kLabel, "ab"));

  EXPECT_GE(clock.elapsed(), 2 * TYPING_DELAY_MS);
  EXPECT_GE(ticks, 1);
  EXPECT_EQ(label_text(), "ab");
}

// The rows are an id not in the window, a button rather than a label, and a window that is not
// loaded. The zero-delay single shot must not fire inside the call, showing that nothing was
// dispatched, and must fire on the next processEvents.
TEST_F(TypingEffect, MissingLabelIsFalseWithoutDispatching) {
  struct Case {
    std::int32_t window, control;
  } cases[] = {{kWindow, 0x999}, {kWindow, kButton}, {0x54000009, kLabel}};
  for (const Case& row : cases) {
    bool dispatched = false;
    QObject row_scope;  // drops the timer with the row
    QTimer::singleShot(0, &row_scope, [&] { dispatched = true; });
    passes_ = 0;

    EXPECT_FALSE(type_text_into_control(row.window, row.control, "abc", 0));

    EXPECT_EQ(passes_, 0);
    EXPECT_FALSE(dispatched);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dispatched);  // the probe itself works
  }
  EXPECT_EQ(platform::control_get_text(kWindow, kButton, PROP_TEXT), "Talk");
}

// The single shot is queued on the pass before piece pieces_before + 1 and fires 5 ms into its 50
// ms pause. The label then holds exactly pieces_before letters and no pass follows. Closing the
// window unloads it; destroying the label leaves it loaded.
TEST_F(TypingEffect, LabelGoneDuringThePauseBeforeAPieceStopsWithThePiecesSoFar) {
  struct Case {
    int pieces_before;
    bool close_window;  // else only the label is destroyed
  } cases[] = {{0, false}, {1, false}, {3, false}, {2, true}};
  for (const Case& row : cases) {
    // A fresh window for every row: the previous one lost its label or closed.
    platform::unload_window(kWindow);
    platform::load_start_window(kWindow);
    GbkText text_at_the_end;
    QObject row_scope;  // drops the timer with the row
    // Captures row and row_scope by reference, so it is cleared at the end of each row before they
    // go out of scope.
    on_pass_ = [&](int pass) {
      if (pass != row.pieces_before + 1) return;
      // Fires inside the pause that follows this dispatch.
      QTimer::singleShot(5, &row_scope, [&] {
        text_at_the_end = label_text();
        if (row.close_window) {
          platform::window_widget(kWindow)->close();
        } else {
          platform::control_destroy(kWindow, kLabel);
        }
      });
    };
    passes_ = 0;

    EXPECT_FALSE(type_text_into_control(kWindow, kLabel, "abcde", 50));

    EXPECT_EQ(text_at_the_end, std::string("abcde").substr(0, row.pieces_before));
    EXPECT_EQ(passes_, row.pieces_before + 1);
    EXPECT_EQ(platform::window_is_loaded(kWindow), !row.close_window);
    on_pass_ = nullptr;
  }
}

// The click is queued on pass 3, before the third piece. Its handler clears "ab", typing appends c
// and d, and the label ends as "cd".
TEST_F(TypingEffect, PressHandledNestedInsideThePausesAndTypingGoesOn) {
  // Like the talk button's press during a turn: it empties the label, which the typing then
  // goes on filling.
  static bool typing = false;
  static int nested_presses = 0;
  typing = true;
  nested_presses = 0;
  on_press_action = [] {
    if (typing) ++nested_presses;
    platform::control_set_property(kWindow, kLabel, PROP_TEXT, GbkText());
  };
  QWindow* window = platform::window_widget(kWindow)->windowHandle();
  QObject test_scope;  // drops the timer with the test
  on_pass_ = [&](int pass) {
    if (pass != 3) return;
    QTimer::singleShot(5, &test_scope, [window] {
      QTest::mousePress(window, Qt::LeftButton, {}, QPoint(150, 120));
      QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(150, 120));
    });
  };

  EXPECT_TRUE(type_text_into_control(kWindow, kLabel, "abcd", 50));
  // Cleared so that presses after the typing are not counted as nested.
  typing = false;

  EXPECT_EQ(nested_presses, 1);
  EXPECT_EQ(label_text(), "cd");
}

}  // namespace
}  // namespace lilan
