// Makes writes past a size fail with EFBIG for as long as it lives. Tests run as root here, so
// a read-only folder would not stop a write; the file size limit does, for root too.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace lilan::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_limit_);
    // Without this the kernel ends the process with SIGXFSZ instead of failing the write.
    saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_limit_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_limit_);
    std::signal(SIGXFSZ, saved_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_limit_{};
  void (*saved_handler_)(int) = SIG_DFL;
};

}  // namespace lilan::test
