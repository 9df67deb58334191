#include "platform/win32/window_registry.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/function_ids.h"
#include "platform/win32/icons.h"
#include "platform/win32/window_messages.h"
#include "support/recording_window.h"

namespace lilan::win32 {
namespace {

using test::ReceivedMessage;
using test::RecordingWindow;

TEST(WindowRegistryTest, DestroyReachesTheWindowThenItsChildrenAndEndsThem) {
  RecordingWindow parent("Parent");
  RecordingWindow child("Child", {}, parent.handle());
  RecordingWindow grandchild("Grandchild", {}, child.handle());
  std::vector<HWND> order;
  const WNDPROC watcher =
      platform::register_window_procedure([&order](HWND window, UINT message, WPARAM, LPARAM) {
        if (message == WM_DESTROY) order.push_back(window);
        return 0;
      });
  for (const HWND window : {parent.handle(), child.handle(), grandchild.handle()}) {
    SetWindowLongA(window, GWL_WNDPROC, watcher);
  }

  EXPECT_TRUE(platform::destroy_window(parent.handle()));

  EXPECT_EQ(order, (std::vector<HWND>{parent.handle(), child.handle(), grandchild.handle()}));
  for (const HWND window : {parent.handle(), child.handle(), grandchild.handle()}) {
    EXPECT_EQ(IsWindow(window), 0);
    EXPECT_EQ(SendMessageA(window, 0x400, 1, 2), 0);
  }
  EXPECT_EQ(order.size(), 3u);
  EXPECT_FALSE(platform::destroy_window(parent.handle()));
  platform::unregister_window_procedure(watcher);
}

TEST(WindowRegistryTest, HandlesAreNonZeroAndNotReusedAfterDestruction) {
  HWND first = 0;
  {
    RecordingWindow window("Short");
    first = window.handle();
    EXPECT_NE(first, 0);
    EXPECT_EQ(IsWindow(first), 1);
  }
  RecordingWindow next("Short");
  EXPECT_NE(next.handle(), first);
  EXPECT_EQ(IsWindow(first), 0);
  EXPECT_EQ(IsWindow(0), 0);
  EXPECT_EQ(platform::create_window("Orphan", {}, 0, first), 0) << "a parent that is gone";
}

TEST(WindowRegistryTest, FindsByClassAmongTopLevelWindowsOrAParentsChildren) {
  RecordingWindow bar("LilanTestBar");
  RecordingWindow first("LilanTestItem", {}, bar.handle());
  RecordingWindow other("LilanTestOther", {}, bar.handle());
  RecordingWindow second("LilanTestItem", {}, bar.handle());
  RecordingWindow top_item("LilanTestItem");

  EXPECT_EQ(FindWindowA("lilantestbar", nullptr), bar.handle()) << "class names ignore case";
  EXPECT_EQ(FindWindowA("LilanTestBar", "a title"), 0) << "titles are not kept";
  EXPECT_EQ(FindWindowA("LilanTestMissing", nullptr), 0);
  EXPECT_EQ(FindWindowExA(bar.handle(), 0, "LilanTestItem", nullptr), first.handle());
  EXPECT_EQ(FindWindowExA(bar.handle(), first.handle(), "LilanTestItem", nullptr), second.handle());
  EXPECT_EQ(FindWindowExA(bar.handle(), second.handle(), "LilanTestItem", nullptr), 0);
  EXPECT_EQ(FindWindowExA(0, 0, "LilanTestItem", nullptr), top_item.handle())
      << "a parent of 0 searches the top-level windows only";
  EXPECT_EQ(FindWindowA("LilanTestItem", nullptr), top_item.handle());
}

TEST(WindowRegistryTest, ClientRectangleFailsForNoWindowAndFollowsUpdates) {
  RecordingWindow window("Sized", {0, 0, 300, 41});
  RECT rect;
  EXPECT_EQ(GetClientRect(window.handle(), &rect), 1);
  EXPECT_EQ(rect.right, 300);
  EXPECT_EQ(rect.bottom, 41);

  EXPECT_TRUE(platform::set_client_rect(window.handle(), {0, 0, 640, 480}));
  GetClientRect(window.handle(), &rect);
  EXPECT_EQ(rect.right, 640);
  EXPECT_EQ(rect.bottom, 480);

  RECT untouched;
  EXPECT_EQ(GetClientRect(0, &untouched), 0);
  EXPECT_EQ(untouched.right, 0);
  EXPECT_EQ(untouched.bottom, 0);
  EXPECT_FALSE(platform::set_client_rect(0, {0, 0, 1, 1}));
}

TEST(WindowRegistryTest, SetWindowLongReplacesTheProcedureAndReturnsTheOldOne) {
  RecordingWindow window("Subclassed");
  RecordingWindow other("Other");
  EXPECT_EQ(SetWindowLongA(window.handle(), GWL_WNDPROC, other.procedure()), window.procedure());
  SendMessageA(window.handle(), 0x401, 7, 8);
  EXPECT_TRUE(window.received().empty());
  EXPECT_EQ(other.received(), (std::vector<ReceivedMessage>{{window.handle(), 0x401, 7, 8}}));

  EXPECT_EQ(SetWindowLongA(window.handle(), -21, 5), 0) << "only the procedure is kept";
  EXPECT_EQ(SetWindowLongA(window.handle(), GWL_WNDPROC, 0), 0);
  EXPECT_EQ(SetWindowLongA(0, GWL_WNDPROC, window.procedure()), 0);
  EXPECT_EQ(SetWindowLongA(window.handle(), GWL_WNDPROC, window.procedure()), other.procedure());
}

TEST(WindowRegistryTest, AnUnknownProcedureIdCallsNothingAndGivesZero) {
  RecordingWindow window("Unknown", {}, 0, 99);
  EXPECT_EQ(CallWindowProcA(window.procedure(), window.handle(), 0x402, 0, 0), 99);
  for (const WNDPROC unknown : {0, 1, 0x00400000, -4, window.procedure() + 1}) {
    EXPECT_EQ(CallWindowProcA(unknown, window.handle(), 0x402, 0, 0), 0) << unknown;
  }
  SetWindowLongA(window.handle(), GWL_WNDPROC, 0x12345678);
  EXPECT_EQ(SendMessageA(window.handle(), 0x402, 0, 0), 0);
  EXPECT_EQ(window.received().size(), 1u);
}

TEST(WindowRegistryTest, PropertiesAreThirtyTwoBitValuesAndReadZeroWhenAbsent) {
  RecordingWindow window("Props");
  EXPECT_EQ(SetPropA(window.handle(), "WinProc", -123456789), 1);
  EXPECT_EQ(GetPropA(window.handle(), "WinProc"), -123456789);
  EXPECT_EQ(GetPropA(window.handle(), "winproc"), -123456789) << "names ignore case";
  EXPECT_EQ(GetPropA(window.handle(), "Exec Event"), 0);
  EXPECT_EQ(SetPropA(0, "WinProc", 1), 0);
  EXPECT_EQ(GetPropA(0, "WinProc"), 0);
  EXPECT_EQ(GetPropA(window.handle(), nullptr), 0);
}

TEST(WindowRegistryTest, RegisteredMessagesAreOnePerNameFromC000Up) {
  const UINT taskbar = RegisterWindowMessageA("TaskbarCreated");
  EXPECT_GE(taskbar, 0xC000u);
  EXPECT_LE(taskbar, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessageA("TaskbarCreated"), taskbar);
  EXPECT_EQ(RegisterWindowMessageA("taskbarcreated"), taskbar);
  const UINT other = RegisterWindowMessageA("LilanTestMessage");
  EXPECT_NE(other, taskbar);
  EXPECT_GE(other, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageA(""), 0u);
  EXPECT_EQ(RegisterWindowMessageA(nullptr), 0u);
}

TEST(WindowRegistryTest, DefaultProcedureAnswersTheSmallIconQuery) {
  const HWND window = platform::create_window("Plain", {0, 0, 10, 10});
  EXPECT_EQ(platform::window_procedure(window), platform::default_window_procedure());
  EXPECT_EQ(SendMessageA(window, WM_GETICON, ICON_SMALL, 0), 0) << "no icon yet";

  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::red);
  const HICON icon = platform::set_window_small_icon(window, image);
  ASSERT_NE(icon, 0);
  EXPECT_EQ(SendMessageA(window, WM_GETICON, ICON_SMALL, 0), icon);
  EXPECT_EQ(SendMessageA(window, WM_GETICON, 1, 0), 0) << "only the small icon is kept";
  EXPECT_EQ(SendMessageA(window, 0x400, 0, 0), 0);

  platform::destroy_window(window);
  EXPECT_EQ(platform::icon_image(icon).pixelColor(3, 3), QColor(Qt::red))
      << "an icon outlives its window";
  EXPECT_EQ(platform::set_window_small_icon(window, image), 0);
}

}  // namespace
}  // namespace lilan::win32
