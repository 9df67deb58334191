/*
 * Checks the process-wide tray icon: construct_global_tray_icon creates it with an all-zero record
 * and the registered TaskbarCreated message. destroy_global_tray_icon then removes the icon and
 * sets the pointer back to null. A ShellCallLog records every shell call made in between.
 */
#include "tray/global_tray_icon.h"

#include <gtest/gtest.h>

#include "platform/win32/notification_area.h"
#include "platform/win32/window_messages.h"
#include "platform/win32/window_registry.h"
#include "tray/tray_test_support.h"

namespace lilan {
namespace {

TEST(GlobalTrayIconTest, LivesFromConstructionToTheExitRoutineWhichRemovesTheIcon) {
  test::ShellCallLog log;
  const win32::HWND window = platform::create_window("LilanMainWindow", {});
  construct_global_tray_icon();
  ASSERT_NE(global_tray_icon, nullptr);
  EXPECT_EQ(global_tray_icon->taskbar_created_message(),
            static_cast<std::int32_t>(win32::RegisterWindowMessageA("TaskbarCreated")));
  EXPECT_EQ(global_tray_icon->notify_data().to_bytes(), win32::NOTIFYICONDATAA{});

  global_tray_icon->add(window);
  global_tray_icon->set_tip("welcome");
  platform::destroy_window(window);  // the main window closes before the exit routine runs
  destroy_global_tray_icon();

  EXPECT_EQ(global_tray_icon, nullptr);
  EXPECT_FALSE(platform::notification_icon(window, 1).has_value());
  // There are three calls: NIM_ADD from add, one from set_tip, and the exit routine's NIM_DELETE.
  // That delete still names the icon although its window is already gone.
  ASSERT_EQ(log.calls.size(), 3u);
  EXPECT_EQ(log.calls.back().message, win32::NIM_DELETE);
}

TEST(GlobalTrayIconTest, NeverAddedItSendsOneDeleteWithAnAllZeroRecord) {
  test::ShellCallLog log;
  construct_global_tray_icon();
  destroy_global_tray_icon();
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].message, win32::NIM_DELETE);
  EXPECT_EQ(log.calls[0].record, win32::NOTIFYICONDATAA{});
}

}  // namespace
}  // namespace lilan
