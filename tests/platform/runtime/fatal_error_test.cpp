#include "platform/runtime/fatal_error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/runtime/exit_routines.h"
#include "support/gbk.h"

namespace lilan::platform {
namespace {

using test::gbk;

TEST(RuntimeErrorText, CodeFollowsPrefixOnlyWhenNotZero) {
  EXPECT_EQ(runtime_error_text(4, gbk("消息")), gbk("运行时出错!4消息"));
  EXPECT_EQ(runtime_error_text(0, gbk("消息")), gbk("运行时出错!消息"));
  EXPECT_EQ(runtime_error_text(-7, ""), gbk("运行时出错!-7"));
}

// The box, then every exit routine once in order of registration, then exit code -1.
TEST(FatalRuntimeErrorDeathTest, ShowsBoxRunsExitRoutinesInOrderAndExitsWithMinusOne) {
  EXPECT_EXIT(
      {
        register_exit_routine([] { std::fputs("first\n", stderr); });
        register_exit_routine([] {
          std::fputs("second\n", stderr);
          // A fault inside an exit routine must not show the box or run the routines again.
          fatal_runtime_error(9, "again");
        });
        fatal_runtime_error(4, gbk("下标"));
      },
      ::testing::ExitedWithCode(255), "错误: 运行时出错!4下标\nfirst\nsecond\n$");
}

TEST(FatalRuntimeErrorDeathTest, PresenterSeamReceivesGbkCaptionAndText) {
  EXPECT_EXIT(
      {
        set_error_box_presenter([](std::string_view caption, std::string_view text) {
          const std::string line = test::hex(caption) + "|" + test::hex(text) + "\n";
          std::fputs(line.c_str(), stderr);
        });
        fatal_runtime_error(0, "x");
      },
      ::testing::ExitedWithCode(255), "^B4 ED CE F3\\|" + test::hex(gbk("运行时出错!x")) + "\n$");
}

TEST(ExitRoutinesDeathTest, NormalEndRunsRoutinesOnceAndExitsWithZero) {
  EXPECT_EXIT(
      {
        register_exit_routine([] {
          std::fputs("a\n", stderr);
          register_exit_routine([] { std::fputs("late\n", stderr); });
        });
        register_exit_routine([] { std::fputs("b\n", stderr); });
        run_exit_routines();
        exit_program_normally();
      },
      ::testing::ExitedWithCode(0), "^a\nb\nlate\n$");
}

void print_a() { std::fputs("a\n", stderr); }

// Each test that loads the main window registers the tray icon's removal again.
TEST(ExitRoutinesDeathTest, ARoutineRegisteredAgainRunsOnceInItsFirstPlace) {
  EXPECT_EXIT(
      {
        register_exit_routine(print_a);
        register_exit_routine([] {
          std::fputs("b\n", stderr);
          register_exit_routine(print_a);  // already ran: not again
        });
        register_exit_routine(print_a);
        exit_program_normally();
      },
      ::testing::ExitedWithCode(0), "^a\nb\n$");
}

}  // namespace
}  // namespace lilan::platform
