#include "loopback/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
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

int exit_status_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Starts the program with the given descriptors as its standard input, output and error.
// The child gets a clean signal mask and default SIGPIPE, whatever the caller blocks.
pid_t spawn(const std::vector<std::string>& argv, int in, int out, int err) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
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

  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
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
    if (poll(fds, input_fd >= 0 ? 2 : 1, -1) < 0) {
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
  int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (in.read < 0 || out.read < 0 || null_fd < 0) {
    for (int* fd : {&in.read, &in.write, &out.read, &out.write, &null_fd}) close_fd(*fd);
    return result;
  }
  const pid_t pid = spawn(argv, in.read, out.write, null_fd);
  close_fd(in.read);
  close_fd(out.write);
  close_fd(null_fd);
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

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
  Pipe out;
  int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (out.read >= 0 && null_fd >= 0) pid_ = spawn(argv, null_fd, out.write, out.write);
  close_fd(out.write);
  close_fd(null_fd);
  output_fd_ = out.read;
}

ChildProcess::~ChildProcess() {
  stop();
  close_fd(output_fd_);
}

bool ChildProcess::fill(std::chrono::milliseconds timeout) {
  if (output_fd_ < 0) return false;
  pollfd fd{output_fd_, POLLIN, 0};
  if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char chunk[4096];
  const ssize_t n = read(output_fd_, chunk, sizeof chunk);
  if (n <= 0) {
    close_fd(output_fd_);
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

int ChildProcess::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    exit_status_ = exit_status_of(status);
    pid_ = -1;
  }
  return exit_status_;
}

std::string ChildProcess::rest_of_output() {
  while (fill(std::chrono::milliseconds(0))) {
  }
  return std::exchange(buffered_, {});
}

}  // namespace lilan::tools
