#include "loopback/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace lilan::tools {

namespace {

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
};

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

int exit_status_of(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> merged_environment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (!extra.contains(text.substr(0, text.find('=')))) result.push_back(text);
  }
  for (const auto& [name, value] : extra) result.push_back(name + "=" + value);
  return result;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// What becomes the child's standard input, output or error: a descriptor of ours, or a file
// opened for it ("" for /dev/null).
struct Stream {
  int fd = -1;
  std::filesystem::path file;
};

// Starts the program; the error number when it cannot. The child gets a clean signal mask
// and default SIGPIPE, whatever the caller blocks or ignores.
int spawn(pid_t& pid, std::vector<std::string> arguments,
          const std::map<std::string, std::string>& environment,
          const std::array<Stream, 3>& streams) {
  if (arguments.empty()) return EINVAL;
  std::vector<std::string> environment_texts = merged_environment(environment);
  const auto argv = pointers_to(arguments);
  const auto envp = pointers_to(environment_texts);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int target = 0; target < 3; ++target) {
    const Stream& stream = streams[static_cast<std::size_t>(target)];
    if (stream.fd >= 0) {
      posix_spawn_file_actions_adddup2(&actions, stream.fd, target);
    } else {
      const std::string name = stream.file.empty() ? "/dev/null" : stream.file.string();
      posix_spawn_file_actions_addopen(&actions, target, name.c_str(),
                                       target == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) pid = -1;
  return error;
}

// A program that stops reading early must not end this process: SIGPIPE is held back on
// this thread while writing and dropped afterwards.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
  }
  ~SigpipeHeld() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    const timespec now{};
    while (sigtimedwait(&set, nullptr, &now) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t saved_;
};

// Writes the input and reads the output at the same time, so neither side can stall on a
// full pipe.
std::string exchange(int input_fd, std::string_view input, int output_fd) {
  std::string output;
  SigpipeHeld held;
  std::size_t written = 0;
  if (input.empty()) close_fd(input_fd);
  // A blocking write of more than the pipe holds would wait for the reader to take it all.
  if (input_fd >= 0) fcntl(input_fd, F_SETFL, fcntl(input_fd, F_GETFL) | O_NONBLOCK);
  char chunk[65536];
  while (output_fd >= 0) {
    pollfd fds[2] = {{output_fd, POLLIN, 0}, {input_fd, POLLOUT, 0}};
    if (::poll(fds, input_fd >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (input_fd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = write(input_fd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 && errno != EINTR && errno != EAGAIN) written = input.size();
      if (written == input.size()) close_fd(input_fd);
    }
    if ((fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = read(output_fd, chunk, sizeof chunk);
      if (n > 0) {
        output.append(chunk, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close_fd(output_fd);
      }
    }
  }
  close_fd(input_fd);
  return output;
}

}  // namespace

ProgramResult run_program(const std::vector<std::string>& argv, std::string_view input) {
  ProgramResult result;
  Pipe in;
  Pipe out;
  pid_t pid = -1;
  if (in.read >= 0 && out.read >= 0) {
    spawn(pid, argv, {},
          {Stream{.fd = in.read, .file = {}}, Stream{.fd = out.write, .file = {}}, Stream{}});
  }
  close_fd(in.read);
  close_fd(out.write);
  if (pid < 0) {
    close_fd(in.write);
    close_fd(out.read);
    return result;
  }
  result.started = true;
  result.output = exchange(in.write, input, out.read);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_status = exit_status_of(status);
  return result;
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const Options& options,
                           Output output) {
  std::array<Stream, 3> streams = {Stream{}, Stream{.fd = -1, .file = options.output_file},
                                   Stream{.fd = -1, .file = options.error_file}};
  Pipe out;
  if (output == Output::to_reader) {
    if (out.read < 0) throw std::runtime_error("cannot make a pipe for " + arguments.front());
    streams[1] = streams[2] = Stream{.fd = out.write, .file = {}};
  }
  const int error = spawn(pid_, arguments, options.environment, streams);
  close_fd(out.write);
  output_fd_ = out.read;
  if (error != 0) {
    close_output();
    throw std::runtime_error("cannot start " + arguments.front() + ": " + std::strerror(error));
  }
}

ChildProcess::~ChildProcess() {
  stop();
  close_output();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      exit_status_(std::exchange(other.exit_status_, std::nullopt)),
      output_fd_(std::exchange(other.output_fd_, -1)),
      buffered_(std::exchange(other.buffered_, {})) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    stop();
    close_output();
    pid_ = std::exchange(other.pid_, -1);
    exit_status_ = std::exchange(other.exit_status_, std::nullopt);
    output_fd_ = std::exchange(other.output_fd_, -1);
    buffered_ = std::exchange(other.buffered_, {});
  }
  return *this;
}

std::optional<int> ChildProcess::poll() {
  if (pid_ <= 0) return std::nullopt;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
  pid_ = -1;
  exit_status_ = exit_status_of(status);
  return exit_status_;
}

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

std::optional<int> ChildProcess::stop() {
  if (pid_ <= 0) return exit_status_;
  kill(pid_, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (poll()) return exit_status_;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  exit_status_ = exit_status_of(status);
  return exit_status_;
}

void ChildProcess::close_output() { close_fd(output_fd_); }

bool ChildProcess::fill(std::chrono::milliseconds timeout) {
  if (output_fd_ < 0) return false;
  pollfd fd{output_fd_, POLLIN, 0};
  if (::poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char chunk[4096];
  const ssize_t n = read(output_fd_, chunk, sizeof chunk);
  if (n <= 0) {
    close_output();
    return false;
  }
  buffered_.append(chunk, static_cast<std::size_t>(n));
  return true;
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (const auto end = buffered_.find('\n'); end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !fill(left)) return std::nullopt;
  }
}

std::string ChildProcess::rest_of_output() {
  while (fill(std::chrono::milliseconds(0))) {
  }
  return std::exchange(buffered_, {});
}

}  // namespace lilan::tools
