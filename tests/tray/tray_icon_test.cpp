/*
 * Tests TrayIcon against the notification-area model. It covers the bytes of each record handed to
 * the shell, how texts are cut to fit fixed fields, add, remove, set_icon and balloon flags,
 * reading one image out of .ico bytes, clone, and the ghost-icon sweep over a fake taskbar. Each
 * fixture test owns a window with a blue small icon and a ShellCallLog, so every shell call and
 * its record can be checked in order. The sweep tests build their own FakeTaskbar instead of using
 * the fixture.
 */
#include "tray/tray_icon.h"

#include <gtest/gtest.h>

#include <QColor>
#include <string>
#include <vector>

#include "platform/win32/icons.h"
#include "platform/win32/notification_area.h"
#include "platform/win32/window_messages.h"
#include "platform/win32/window_registry.h"
#include "support/gbk.h"
#include "support/ico_images.h"
#include "tray/tray_test_support.h"

namespace lilan {
namespace {

using test::FakeTaskbar;
using test::ReceivedMessage;
using test::record_number;
using test::record_text;
using test::ShellCallLog;

// A window with the default procedure and a small icon, as the main window has.
class TrayIconTest : public ::testing::Test {
 protected:
  // Gives the window a small icon, so that add without icon bytes has one to take and tests can
  // compare hIcon with small_icon.
  void SetUp() override {
    window = platform::create_window("LilanTrayOwner", {0, 0, 200, 100});
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    small_icon = platform::set_window_small_icon(window, image);
  }
  void TearDown() override { platform::destroy_window(window); }

  // Returns the message of each logged shell call in order, for example {NIM_ADD, NIM_MODIFY}
  // after an add and one balloon.
  std::vector<std::uint32_t> messages() const {
    std::vector<std::uint32_t> sent;
    for (const auto& call : log.calls) sent.push_back(call.message);
    return sent;
  }
  // Needs at least one logged shell call, since back() on an empty vector is undefined.
  const win32::NOTIFYICONDATAA& last_record() const { return log.calls.back().record; }

  ShellCallLog log;
  win32::HWND window = 0;
  win32::HICON small_icon = 0;
};

// Builds a one-image .ico of 16 by 16 pixels filled with the colour, for paths that need a valid
// icon.
ByteSet one_icon_file(QColor colour) {
  return test::ico_file({{.width = 16, .height = 16, .image = test::png_image(16, 16, colour)}});
}

TEST_F(TrayIconTest, RecordReachesTheShellAtTheShellsOffsets) {
  TrayIcon tray;
  ASSERT_NE(tray.add(window, {}, GbkText("tip")), 0);
  tray.show_balloon("Title", "Body", 2);

  struct Field {
    std::size_t offset;
    std::uint32_t added;
    std::uint32_t after_balloon;
  };
  // Offsets are bytes into the 488-byte record. Among these numbers the balloon changes only
  // dwInfoFlags, from 0 to the 2 passed to show_balloon.
  const Field numbers[] = {
      {0, 488, 488},                                                                // cbSize
      {4, static_cast<std::uint32_t>(window), static_cast<std::uint32_t>(window)},  // hWnd
      {8, 1, 1},                                                                    // uID
      {12, 0x17, 0x17},                                                             // uFlags
      {16, 11685, 11685},  // uCallbackMessage
      {20, static_cast<std::uint32_t>(small_icon), static_cast<std::uint32_t>(small_icon)},
      {152, 0, 0},          // dwState
      {156, 0, 0},          // dwStateMask
      {416, 10000, 10000},  // uTimeout
      {484, 0, 2},          // dwInfoFlags
  };
  ASSERT_EQ(messages(), (std::vector<std::uint32_t>{win32::NIM_ADD, win32::NIM_MODIFY}));
  const auto& added = log.calls[0].record;
  const auto& balloon = log.calls[1].record;
  for (const Field& field : numbers) {
    EXPECT_EQ(record_number(added, field.offset), field.added) << "offset " << field.offset;
    EXPECT_EQ(record_number(balloon, field.offset), field.after_balloon) << field.offset;
  }
  // The text fields sit at 24 (128 bytes), 160 (256 bytes) and 420 (64 bytes). record_text stops
  // at the first NUL inside each field.
  EXPECT_EQ(record_text(added, 24, 128), "tip");
  EXPECT_EQ(record_text(added, 160, 256), "");
  EXPECT_EQ(record_text(added, 420, 64), "");
  EXPECT_EQ(record_text(balloon, 24, 128), "tip");
  EXPECT_EQ(record_text(balloon, 160, 256), "Body");
  EXPECT_EQ(record_text(balloon, 420, 64), "Title");
  EXPECT_EQ(tray.notify_data().to_bytes(), balloon) << "the fields are taken back";
}

TEST_F(TrayIconTest, TextsAreCutToTheirFieldsEvenInsideADoubleByteCharacter) {
  const std::string zhong = test::gbk("中");
  auto repeat = [](const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
  };
  enum Field { Tip, AddTip, Info, Title };
  struct Case {
    Field field;
    std::string text;
    std::size_t stored;
  };
  // At most one byte less than the field size is stored, because the last byte is kept for the
  // NUL: a 128-byte field keeps 127. A GBK character is two bytes, so 64 of them make 128 bytes,
  // and the cut at 127 falls inside the 64th character.
  const Case cases[] = {
      {Tip, std::string(127, 'a'), 127},
      {Tip, std::string(128, 'a'), 127},
      {Tip, repeat(zhong, 64), 127},
      {AddTip, std::string(300, 't'), 127},
      {Info, std::string(255, 'b'), 255},
      {Info, std::string(256, 'b'), 255},
      {Info, repeat(zhong, 128), 255},
      {Title, std::string(63, 'c'), 63},
      {Title, std::string(64, 'c'), 63},
      {Title, repeat(zhong, 32), 63},
      {Tip, "", 0},
  };
  for (const Case& c : cases) {
    TrayIcon tray;
    // These defaults are the tip field; the balloon cases move offset and size to their own field.
    std::size_t offset = 24;
    std::size_t size = 128;
    switch (c.field) {
      case Tip:
        tray.add(window);
        tray.set_tip(c.text);
        break;
      case AddTip:
        tray.add(window, {}, c.text);
        break;
      case Info:
        tray.add(window);
        tray.show_balloon("t", c.text);
        offset = 160;
        size = 256;
        break;
      case Title:
        tray.add(window);
        tray.show_balloon(c.text, "x");
        offset = 420;
        size = 64;
        break;
    }
    const auto& record = last_record();
    EXPECT_EQ(record_text(record, offset, size), c.text.substr(0, c.stored))
        << c.field << " " << c.text.size();
    // The byte right after the kept text must be the NUL, for example record[24 + 127] for a full
    // tip.
    EXPECT_EQ(record[offset + c.stored], 0);
  }
  // The cut character's lead byte stays in the record; the tray's view drops it.
  TrayIcon tray;
  tray.add(window, {}, repeat(zhong, 64));
  // The model's tip is 63 whole characters followed by the lone lead byte of the 64th. These are
  // the same 127 bytes the record holds.
  EXPECT_EQ(platform::notification_icon(window, 1)->tip, repeat(zhong, 63) + zhong.substr(0, 1));
}

TEST_F(TrayIconTest, AddOnNoWindowChangesNothingAndCallsNothing) {
  test::RecordingWindow gone("LilanGone");
  const win32::HWND destroyed = gone.handle();
  platform::destroy_window(destroyed);
  gone.clear();
  // Both a null handle and the handle of a destroyed window count as no window.
  for (const win32::HWND handle : {0, destroyed}) {
    {
      TrayIcon tray;
      EXPECT_EQ(tray.add(handle, {}, GbkText("tip")), 0);
      EXPECT_EQ(tray.window(), 0);
      EXPECT_EQ(tray.notify_data().cbSize, 0u);
      EXPECT_EQ(tray.notify_data().szTip[0], 0);
      // Checked inside the scope, before the destructor sends its delete.
      EXPECT_TRUE(log.calls.empty()) << handle;
    }
    log.calls.clear();  // the destructor's NIM_DELETE
  }
  // add sent nothing to the destroyed window either, not even a small-icon query.
  EXPECT_TRUE(gone.received().empty());
}

TEST_F(TrayIconTest, AddTakesTheWindowsSmallIconOrTheGivenBytes) {
  {
    TrayIcon tray;
    EXPECT_EQ(tray.add(window), 1);
    EXPECT_EQ(tray.notify_data().hIcon, small_icon);
    EXPECT_EQ(platform::notification_icon(window, 1)->icon, small_icon);
    // A second add with the same window and id is refused by the shell model, so it returns 0.
    EXPECT_EQ(tray.add(window), 0) << "the icon is there already";
    EXPECT_EQ(tray.notify_data().uFlags, 0x17u) << "a refused add keeps what it wrote";
  }
  {
    TrayIcon tray;
    EXPECT_EQ(tray.add(window, ByteSet{}), 1) << "an empty ico still adds";
    // An empty ByteSet does not fall back to the window's small icon; hIcon stays 0 and the add
    // still succeeds.
    EXPECT_EQ(tray.notify_data().hIcon, 0);
  }
  TrayIcon tray;
  EXPECT_EQ(tray.add(window, one_icon_file(Qt::green)), 1);
  // The icon comes from the file's bytes, so a pixel inside it is green rather than the window's
  // blue.
  EXPECT_EQ(platform::icon_image(tray.notify_data().hIcon).pixelColor(4, 4), QColor(Qt::green));
}

TEST_F(TrayIconTest, RemoveDeletesOnceAndOutlivesTheWindow) {
  TrayIcon tray;
  tray.add(window, {}, GbkText("tip"));
  tray.show_balloon("T", "B");
  EXPECT_EQ(tray.remove(), 1);
  EXPECT_EQ(tray.remove(), 0) << "the second delete finds no icon";
  EXPECT_FALSE(platform::notification_icon(window, 1).has_value());
  // remove forgets the window, yet the delete record it sent still names that window, and its two
  // balloon texts are empty.
  EXPECT_EQ(tray.window(), 0);
  EXPECT_EQ(record_number(last_record(), 4), static_cast<std::uint32_t>(window));
  EXPECT_EQ(record_text(last_record(), 24, 128), "tip") << "the tip stays";
  EXPECT_EQ(record_text(last_record(), 160, 256), "");
  EXPECT_EQ(record_text(last_record(), 420, 64), "");

  const win32::HWND other = platform::create_window("LilanShortLived", {});
  TrayIcon second;
  second.add(other);
  // The window is destroyed while its icon is in the model, and the model keeps the icon.
  platform::destroy_window(other);
  EXPECT_TRUE(platform::notification_icon(other, 1).has_value());
  EXPECT_EQ(second.remove(), 1) << "the icon is named by the stored window and id";
  EXPECT_FALSE(platform::notification_icon(other, 1).has_value());
}

TEST_F(TrayIconTest, FlagsFollowAddAndSetIconAndDecideTheBalloon) {
  TrayIcon tray;
  tray.add(window);
  tray.show_balloon("T", "first");
  tray.set_tip("tip");  // the stored balloon goes again
  // 0x17 is the flag set that add wrote; it survives the balloon and the tip.
  EXPECT_EQ(record_number(last_record(), 12), 0x17u);
  EXPECT_EQ(platform::notification_icon(window, 1)->balloons.size(), 2u);

  EXPECT_EQ(tray.set_icon(ByteSet{}), 0);
  // Neither empty bytes nor these six bytes yield an icon. set_icon then returns 0 and leaves the
  // flags, the icon and the log untouched.
  EXPECT_EQ(tray.set_icon(ByteSet{0, 0, 1, 0, 1, 0}), 0);
  EXPECT_EQ(tray.notify_data().uFlags, 0x17u);
  EXPECT_EQ(tray.notify_data().hIcon, small_icon);
  EXPECT_EQ(log.calls.size(), 3u) << "no icon, no shell call";

  EXPECT_EQ(tray.set_icon(one_icon_file(Qt::red)), 1);
  // set_icon writes uFlags 7 instead of 0x17. A balloon shown after this never reaches the model,
  // as the count that stays at 2 below shows.
  EXPECT_EQ(record_number(last_record(), 12), 7u);
  EXPECT_NE(tray.notify_data().hIcon, small_icon);
  tray.show_balloon("T", "second");
  EXPECT_EQ(record_number(last_record(), 12), 7u);
  EXPECT_EQ(platform::notification_icon(window, 1)->balloons.size(), 2u) << "no NIF_INFO";

  tray.remove();
  tray.add(window);
  // A fresh add writes 0x17 again, but remove cleared the balloon texts, so no balloon is shown.
  EXPECT_EQ(record_number(last_record(), 12), 0x17u);
  EXPECT_EQ(platform::notification_icon(window, 1)->balloons.size(), 0u)
      << "remove emptied the balloon";
}

TEST_F(TrayIconTest, IconFromIcoBytesReadsTheEntryAtItsIndex) {
  const ByteSet ico = test::ico_file({
      {.width = 16, .height = 16, .image = test::dib_icon_image(16, Qt::red)},
      {.width = 32, .height = 24, .image = test::png_image(32, 24, Qt::green)},
      {.width = 0, .height = 0, .image = test::png_image(8, 8, Qt::blue)},
  });
  TrayIcon tray;
  std::int32_t width = -1;
  std::int32_t height = -1;
  // Index 1 picks the second directory entry, and width and height receive that entry's 32 and 24.
  const win32::HICON second = tray.icon_from_ico_bytes(ico, 1, &width, &height);
  ASSERT_NE(second, 0);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 24);
  EXPECT_EQ(platform::icon_image(second).pixelColor(20, 20), QColor(Qt::green));

  // The index and the size pointers are optional; the default index gives the first entry, whose
  // image is a DIB rather than a PNG.
  const win32::HICON first = tray.icon_from_ico_bytes(ico);
  EXPECT_EQ(platform::icon_image(first).pixelColor(8, 8), QColor(Qt::red));
  EXPECT_NE(tray.icon_from_ico_bytes(ico, 2, &width, &height), 0);
  EXPECT_EQ(width, 0) << "a width byte of 0 is passed out as 0";
  EXPECT_EQ(height, 0);
}

TEST_F(TrayIconTest, IconFromIcoBytesOutOfBoundsGivesZero) {
  const ByteSet png = test::png_image(16, 16, Qt::red);
  const auto file = [&png](std::int64_t offset, std::int64_t size) {
    return test::ico_file(
        {{.width = 16, .height = 9, .image = png, .offset = offset, .size = size}});
  };
  // whole is a valid file, as checked below. Its header and one directory entry take 6 + 16 = 22
  // bytes, which is why 21 bytes lose the entry and 22 keep it.
  const ByteSet whole = file(-1, -1);
  const std::int64_t png_size = static_cast<std::int64_t>(png.size());
  struct Case {
    const char* name;
    ByteSet ico;
    std::int32_t index;
    std::int32_t width;  // what width receives: the entry's byte, or 0 when it is out of bounds
  };
  // An entry's offset grows by 16 per index. So 0x7FFFFFFF × 16 overflows 32 bits, and 0x08000000
  // × 16 = 2^31. The file cases put the image at 2^31, wrap 0xFFFFFFF0 + 0x20 past 2^32, run one
  // byte past the end, are empty, or start at byte 6 inside the directory.
  const Case cases[] = {
      {"empty", {}, 0, 0},
      {"shorter than one entry", ByteSet(whole.begin(), whole.begin() + 21), 0, 0},
      {"entry whole, image outside", ByteSet(whole.begin(), whole.begin() + 22), 0, 16},
      {"negative index", whole, -1, 0},
      {"index past the entries", whole, 2, 0},
      {"index whose offset overflows 32 bits", whole, 0x7FFFFFFF, 0},
      {"index at 2^31 bytes", whole, 0x08000000, 0},
      {"image offset 2^31", file(0x80000000LL, png_size), 0, 16},
      {"offset and size wrap in 32 bits", file(0xFFFFFFF0LL, 0x20), 0, 16},
      {"image one byte longer than the file", file(22, png_size + 1), 0, 16},
      {"empty image", file(22, 0), 0, 16},
      {"image that is no icon", file(6, 16), 0, 16},
  };
  TrayIcon tray;
  EXPECT_NE(tray.icon_from_ico_bytes(whole), 0) << "the file the cases change";
  for (const Case& c : cases) {
    std::int32_t width = -1;
    std::int32_t height = -1;
    EXPECT_EQ(tray.icon_from_ico_bytes(c.ico, c.index, &width, &height), 0) << c.name;
    EXPECT_EQ(width, c.width) << c.name;
    // Height follows width: it is 9 when the entry was readable and 0 otherwise, and neither stays
    // at -1.
    EXPECT_EQ(height, c.width == 0 ? 0 : 9) << c.name;
  }
  EXPECT_EQ(tray.icon_from_ico_bytes(ByteSet{}), 0) << "width and height omitted";
}

TEST_F(TrayIconTest, CloneNamesTheSameIconWithItsOwnRecord) {
  TrayIcon tray;
  tray.init();
  tray.add(window, {}, GbkText("long tip text"));
  // Writing 'short' over 'long tip text' is what gives the field bytes past its NUL for the
  // comparison below.
  tray.set_tip("short");
  const auto copy = tray.clone();
  EXPECT_EQ(copy->window(), window);
  EXPECT_EQ(copy->taskbar_created_message(), tray.taskbar_created_message());
  EXPECT_EQ(copy->notify_data().to_bytes(), tray.notify_data().to_bytes())
      << "the text fields are copied whole, bytes after the NUL included";
  tray.set_tip("changed");
  // The copy owns its record, so changing the original's tip afterwards leaves the copy's tip as
  // it was.
  EXPECT_EQ(std::string(copy->notify_data().szTip.data()), "short");
}

TEST(SweepGhostIconsTest, MovesOverEveryPointTwoPixelsApartRowAfterRow) {
  FakeTaskbar taskbar;
  TrayIcon tray;
  tray.sweep_ghost_icons();

  const auto moves = taskbar.toolbar.received(win32::WM_MOUSEMOVE);
  // The 300 by 41 toolbar is swept at x = 2, 4, … 300 (150 points) and y = 2, 4, … 40 (20 rows),
  // which makes 3000 moves in all.
  ASSERT_EQ(moves.size(), 20u * 150u);
  EXPECT_EQ(taskbar.toolbar.received().size(), moves.size());
  for (std::size_t k = 0; k < moves.size(); ++k) {
    // Move k lies in row k / 150 and column k % 150, two pixels per step from (2, 2). lparam packs
    // x in the low half and y in the high half.
    const auto x = static_cast<std::int32_t>(2 * (k % 150 + 1));
    const auto y = static_cast<std::int32_t>(2 * (k / 150 + 1));
    ASSERT_EQ(moves[k],
              (ReceivedMessage{taskbar.toolbar.handle(), win32::WM_MOUSEMOVE, 0, x | y << 16}))
        << k;
  }
  EXPECT_EQ(moves.front().lparam, 2 | 2 << 16);
  EXPECT_EQ(moves.back().lparam, 300 | 40 << 16);
  for (const auto* other : {&taskbar.shell, &taskbar.notify, &taskbar.pager, &taskbar.overflow,
                            &taskbar.overflow_toolbar}) {
    EXPECT_TRUE(other->received().empty());
  }
}

TEST(SweepGhostIconsTest, SweepsTheChosenToolbarOverItsWholeClientArea) {
  struct Case {
    win32::RECT toolbar;
    OptionalArg<bool> use_overflow;
    std::size_t toolbar_moves;
    std::size_t overflow_moves;
  };
  // A width or height of 1 leaves no point with both coordinates at least 2, while a 3 by 3 area
  // has one point, (2, 2). The 60 by 61 overflow toolbar gives 30 × 30 points, and an omitted
  // choice sweeps the main toolbar.
  const Case cases[] = {
      {{0, 0, 300, 41}, false, 3000, 0},   {{0, 0, 1, 300}, {}, 0, 0},
      {{0, 0, 300, 1}, {}, 0, 0},          {{0, 0, 3, 3}, {}, 1, 0},
      {{0, 0, 300, 41}, true, 0, 30 * 30},
  };
  for (const Case& c : cases) {
    FakeTaskbar taskbar(c.toolbar, {0, 0, 60, 61});
    TrayIcon tray;
    EXPECT_EQ(tray.find_tray_toolbar(), taskbar.toolbar.handle());
    EXPECT_EQ(tray.find_overflow_toolbar(), taskbar.overflow_toolbar.handle());
    tray.sweep_ghost_icons(c.use_overflow);
    EXPECT_EQ(taskbar.toolbar.received().size(), c.toolbar_moves) << c.toolbar.right;
    EXPECT_EQ(taskbar.overflow_toolbar.received().size(), c.overflow_moves);
  }
}

TEST(SweepGhostIconsTest, WithoutATaskbarNothingIsSent) {
  test::RecordingWindow stray("LilanNotATaskbar", {0, 0, 300, 41});
  TrayIcon tray;
  // With no Shell_TrayWnd or NotifyIconOverflowWindow chain, neither finder finds a toolbar, so
  // both sweeps send nothing.
  EXPECT_EQ(tray.find_tray_toolbar(), 0);
  EXPECT_EQ(tray.find_overflow_toolbar(), 0);
  tray.sweep_ghost_icons();
  tray.sweep_ghost_icons(true);
  EXPECT_TRUE(stray.received().empty());
}

}  // namespace
}  // namespace lilan
