// Other programs run with an argument vector and never through a shell, so no byte of what
// they are given can change what runs; their input goes through a pipe.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lilan::tools {

struct ProgramResult {
  bool started = false;
  int exit_status = -1;  // the exit code, or -1 when the program did not exit by itself
  std::string output;    // what it wrote to standard output (standard error is dropped)
};

// Runs argv[0], looked up on PATH, with input on its standard input, and waits for it.
ProgramResult run_program(const std::vector<std::string>& argv, std::string_view input = {});

// A program left running, its standard output and error read back line by line. It is
// stopped by its process id, at the latest when the object goes.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The next line without its line feed; nothing when none came within the timeout or the
  // program closed its output.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);
  // Sends SIGTERM to the process id and waits for the process; the exit status as above.
  int stop();
  // What the program printed that read_line has not returned (after stop: all of it).
  std::string rest_of_output();

 private:
  bool fill(std::chrono::milliseconds timeout);

  pid_t pid_ = -1;
  int output_fd_ = -1;
  int exit_status_ = -1;
  std::string buffered_;
};

}  // namespace lilan::tools
