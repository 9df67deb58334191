/*
 * Tests the per-thread count behind CoInitialize and CoUninitialize. On a thread the first
 * initialization returns S_OK and later ones S_FALSE, each adds one, uninitializing at zero stays
 * at zero, and a new thread starts at zero.
 */
#include "platform/com_init.h"

#include <gtest/gtest.h>

#include <thread>

namespace lilan {
namespace {

TEST(ComInit, CountsPerThread) {
  const std::int32_t before = platform::com_init_count();
  // Earlier code may already have initialized this thread, so the expected result depends on the
  // starting count.
  EXPECT_EQ(win32::CoInitialize(nullptr), before == 0 ? win32::S_OK : win32::S_FALSE);
  EXPECT_EQ(win32::CoInitialize(nullptr), win32::S_FALSE);
  EXPECT_EQ(platform::com_init_count(), before + 2);
  std::int32_t other_thread = -1;
  std::thread([&] { other_thread = platform::com_init_count(); }).join();
  EXPECT_EQ(other_thread, 0);
  win32::CoUninitialize();
  win32::CoUninitialize();
  EXPECT_EQ(platform::com_init_count(), before);
}

TEST(ComInit, NeverGoesBelowZeroAndTheRuntimeCountsOne) {
  std::thread([] {
    win32::CoUninitialize();
    EXPECT_EQ(platform::com_init_count(), 0);
    platform::com_initialize_for_runtime();
    EXPECT_EQ(platform::com_init_count(), 1);
    // After com_initialize_for_runtime a matched initialize and uninitialize pair leaves the count
    // at one.
    EXPECT_EQ(win32::CoInitialize(nullptr), win32::S_FALSE);
    win32::CoUninitialize();
    EXPECT_EQ(platform::com_init_count(), 1);
  }).join();
}

}  // namespace
}  // namespace lilan
