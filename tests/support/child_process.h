// A program that a test starts and stops by its process id, never by name.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lilan::test {

class ChildProcess {
 public:
  struct Options {
    // Variables set for the child on top of this process's environment ("" still sets one).
    std::map<std::string, std::string> environment;
    // Where standard output and standard error go; /dev/null when empty.
    std::filesystem::path output_file;
    std::filesystem::path error_file;
  };

  ChildProcess() = default;
  // Starts the program, found on PATH; throws std::runtime_error when it cannot start.
  ChildProcess(const std::vector<std::string>& arguments, const Options& options);
  // Stops the child if it still runs.
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;

  pid_t pid() const { return pid_; }
  // Its exit status once it has ended by itself; nullopt while it runs.
  std::optional<int> poll();
  // Waits for it to end; its exit status, or nullopt when it ran past the limit and was stopped.
  std::optional<int> wait(std::chrono::milliseconds limit);
  // Sends SIGTERM, then SIGKILL when it has not ended within a second, and reaps it.
  void stop();

 private:
  pid_t pid_ = -1;
};

}  // namespace lilan::test
