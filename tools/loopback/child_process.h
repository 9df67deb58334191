// Other programs run with an argument vector and never through a shell, so no byte of what
// they are given can change what runs. A program left running is stopped by its process id,
// never by its name.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lilan::tools {

struct ProgramResult {
  bool started = false;
  // The exit code, 128 + the signal's number when a signal ended it, -1 when it never ran.
  int exit_status = -1;
  std::string output;  // what it wrote to standard output (standard error is dropped)
};

// Runs argv[0], looked up on PATH, with input on its standard input, and waits for it.
ProgramResult run_program(const std::vector<std::string>& argv, std::string_view input = {});

class ChildProcess {
 public:
  struct Options {
    // Variables set for the child on top of this process's environment ("" still sets one).
    std::map<std::string, std::string> environment;
    // Where standard output and standard error go; /dev/null when empty.
    std::filesystem::path output_file;
    std::filesystem::path error_file;
  };
  // Where standard output and error go: the files of the options, or both back through
  // read_line.
  enum class Output { to_files, to_reader };

  ChildProcess() = default;
  // Starts the program, found on PATH, its standard input empty; throws std::runtime_error
  // when it cannot start.
  ChildProcess(const std::vector<std::string>& arguments, const Options& options,
               Output output = Output::to_files);
  // Stops the child if it still runs.
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;

  pid_t pid() const { return pid_; }
  // Its exit status (as run_program's) once it has ended by itself; nullopt while it runs.
  std::optional<int> poll();
  // Waits for it to end; its exit status, or nullopt when it ran past the limit and was stopped.
  std::optional<int> wait(std::chrono::milliseconds limit);
  // Sends SIGTERM, then SIGKILL when it has not ended within a second, and reaps it; the exit
  // status, nullopt when it was never started.
  std::optional<int> stop();

  // With Output::to_reader: the next line without its line feed; nothing when none came within
  // the timeout or the program closed its output.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);
  // What the program printed that read_line has not returned (after stop: all of it).
  std::string rest_of_output();

 private:
  bool fill(std::chrono::milliseconds timeout);
  void close_output();

  pid_t pid_ = -1;
  std::optional<int> exit_status_;
  int output_fd_ = -1;
  std::string buffered_;
};

}  // namespace lilan::tools
