/*
 * Exercises run_program, which runs an argument vector to completion with given input and reports
 * whether it started, its exit status and its output. Also exercises ChildProcess, which keeps a
 * program running so the test can read its lines, wait for it or stop it. The cases check that
 * arguments and input travel as bytes rather than through a shell, and that large transfers in
 * both directions do not stall. They also check that a child's environment and output files are
 * set as asked and that a missing program is reported.
 */
#include "loopback/child_process.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace lilan::tools {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

TEST(RunProgramTest, ArgumentsAndInputReachTheProgramAsBytesNotCommands) {
  const test::TempDir dir;
  const std::string trap = (dir.path() / "trap").string();
  // Each shell construct here would create the trap file if the text reached a shell, so the
  // trap's absence after the loop shows none did.
  const std::string hostile = "a;b $(touch " + trap + ") `touch " + trap + "` | touch " + trap;
  struct Case {
    std::vector<std::string> argv;
    std::string input;
    std::string output;
  };
  // The cat input holds a zero byte and 0xFF, so output must round-trip raw bytes, not C strings.
  const Case cases[] = {
      {{"printf", "%s", hostile}, "", hostile},
      {{"cat"}, hostile + "\n\0x\xff"s, hostile + "\n\0x\xff"s},
  };
  for (const Case& c : cases) {
    const ProgramResult result = run_program(c.argv, c.input);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, c.output);
  }
  EXPECT_FALSE(std::filesystem::exists(trap));
}

TEST(RunProgramTest, ReportsTheExitCodeAndAProgramThatIsMissing) {
  EXPECT_EQ(run_program({"sh", "-c", "exit 7"}).exit_status, 7);
  const ProgramResult missing = run_program({"lilan-no-such-program"});
  EXPECT_FALSE(missing.started);
  // A program that cannot be found reports started as false and status -1 rather than throwing.
  EXPECT_EQ(missing.exit_status, -1);
}

// Both pipes are larger than the kernel buffers, so a runner that wrote everything before
// reading would stall.
TEST(RunProgramTest, MovesLargeInputAndOutputAtOnce) {
  // 4 << 20 is 4 MiB in each direction.
  const std::string input(4 << 20, 'x');
  EXPECT_EQ(run_program({"cat"}, input).output.size(), input.size());
}

TEST(RunProgramTest, AProgramThatStopsReadingEndsWithoutEndingTheCaller) {
  // head exits after one byte while most of the 4 MiB input is still unwritten, so the caller must
  // survive the closed pipe and still collect the status.
  const ProgramResult result = run_program({"head", "-c", "1"}, std::string(4 << 20, 'y'));
  EXPECT_EQ(result.output, "y");
  EXPECT_EQ(result.exit_status, 0);
}

TEST(ChildProcessTest, ReadsLinesAndStopsTheProcessById) {
  // Output::to_reader sends both streams to read_line, as the second expected line comes from
  // stderr.
  ChildProcess child({"sh", "-c", "echo first; echo second >&2; exec sleep 30"},
                     {.environment = {}, .output_file = {}, .error_file = {}},
                     ChildProcess::Output::to_reader);
  ASSERT_GT(child.pid(), 0);
  EXPECT_EQ(child.read_line(10s), "first");
  EXPECT_EQ(child.read_line(10s), "second");
  // With nothing more to read, a short timeout returns nullopt instead of blocking.
  EXPECT_EQ(child.read_line(50ms), std::nullopt);
  const pid_t pid = child.pid();
  // A child ended by SIGTERM reports 128 plus the signal number. Afterwards pid() is -1, and
  // kill(pid, 0) failing shows the process is gone.
  EXPECT_EQ(child.stop(), 128 + SIGTERM);
  EXPECT_EQ(child.pid(), -1);
  EXPECT_NE(kill(pid, 0), 0);
}

TEST(ChildProcessTest, SetsTheEnvironmentAndWritesItsOutputToFiles) {
  const test::TempDir dir;
  const auto output = dir.path() / "out.txt";
  const auto errors = dir.path() / "err.txt";
  ChildProcess child(
      {"sh", "-c", "echo \"$LILAN_CHILD_TEST\"; echo oops >&2; exit 3"},
      {.environment = {{"LILAN_CHILD_TEST", "a b"}}, .output_file = output, .error_file = errors});
  EXPECT_EQ(child.wait(10s), 3);
  auto contents = [](const std::filesystem::path& path) {
    return run_program({"cat", path.string()}).output;
  };
  EXPECT_EQ(contents(output), "a b\n");
  EXPECT_EQ(contents(errors), "oops\n");
}

TEST(ChildProcessTest, AProgramThatCannotStartThrows) {
  // Unlike run_program, the constructor throws when the program cannot start.
  EXPECT_THROW(ChildProcess({"lilan-no-such-program"}, {}), std::runtime_error);
}

}  // namespace
}  // namespace lilan::tools
