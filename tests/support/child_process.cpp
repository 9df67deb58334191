/*
 * Starts a program with posix_spawnp and tracks it by process id until it is reaped. The
 * constructor builds argv and envp from strings it owns, redirects the three standard streams and
 * keeps the pid. poll, wait and stop all reap through waitpid and set pid_ to -1 once done, so a
 * reaped or moved-from object does nothing more. The destructor stops a child still running, first
 * with SIGTERM and then with SIGKILL.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace lilan::test {
namespace {

// Copies the current environment, dropping each entry whose name (the text before '=') extra
// overrides, then appends the overrides, so each overridden name appears once. An entry with no
// '=' is compared whole.
std::vector<std::string> merged_environment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (!extra.contains(text.substr(0, text.find('=')))) result.push_back(text);
  }
  for (const auto& [name, value] : extra) result.push_back(name + "=" + value);
  return result;
}

// The pointers point into texts, which must outlive them and must not be resized; the trailing
// null ends the list as the spawn call needs.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  void redirect(int fd, const std::filesystem::path& file) {
    // An empty path sends the stream to /dev/null.
    const std::string name = file.empty() ? "/dev/null" : file.string();
    posix_spawn_file_actions_addopen(&actions_, fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// A death by signal maps to 128 plus the signal number, as shells report it; e.g. SIGKILL (9)
// gives 137.
std::optional<int> exit_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const Options& options) {
  // Copied because pointers_to needs mutable strings that stay valid through the spawn call.
  std::vector<std::string> argument_texts = arguments;
  std::vector<std::string> environment_texts = merged_environment(options.environment);
  const auto argv = pointers_to(argument_texts);
  const auto envp = pointers_to(environment_texts);
  FileActions actions;
  actions.redirect(STDIN_FILENO, "/dev/null");
  actions.redirect(STDOUT_FILENO, options.output_file);
  actions.redirect(STDERR_FILENO, options.error_file);
  // posix_spawnp searches PATH for argv[0] and returns an error number rather than setting errno.
  const int error = posix_spawnp(&pid_, argv[0], actions.get(), nullptr, argv.data(), envp.data());
  if (error != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + arguments.front() + ": " + std::strerror(error));
  }
}

ChildProcess::~ChildProcess() { stop(); }

// The moved-from object gets -1, so its destructor neither signals nor waits.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    stop();
    pid_ = std::exchange(other.pid_, -1);
  }
  return *this;
}

// Gives the exit status once, the first time waitpid reports the child done; after that pid_ is -1
// and every call returns nullopt. A waitpid error also returns nullopt but leaves pid_ as it is.
std::optional<int> ChildProcess::poll() {
  if (pid_ <= 0) return std::nullopt;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
  pid_ = -1;
  return exit_status(status);
}

// Polls every 5 ms until the child ends or the limit passes. On timeout the child is stopped and
// nullopt returned, the same result as for a child already reaped.
std::optional<int> ChildProcess::wait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (pid_ > 0) {
    if (const auto status = poll()) return status;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  stop();
  return std::nullopt;
}

void ChildProcess::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Gives the child about a second (200 polls 5 ms apart) to exit on SIGTERM before it is killed.
  for (int i = 0; i < 200; ++i) {
    if (poll()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid_, SIGKILL);
  // Blocks until the killed child is reaped, so no zombie is left.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace lilan::test
