/*
 * Writes text to a file with mode 600 through POSIX calls, retrying interrupted and partial writes
 * until all is written or a write fails.
 */
#include "stand_in_services/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lilan::tools {

bool write_private_file(const std::filesystem::path& path, std::string_view text,
                        PrivateWrite how) {
  const int open_flag = how == PrivateWrite::append ? O_APPEND : O_TRUNC;
  // The 0600 here applies only when the file is created, hence the fchmod for an existing one.
  // O_NOFOLLOW makes open fail on a symbolic link.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | open_flag | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool written = fchmod(fd, 0600) == 0;
  while (written && !text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = false;
    } else {
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // close runs even after a failed write, so the descriptor is released on every path; a failed
  // close also counts as failure.
  return close(fd) == 0 && written;
}

}  // namespace lilan::tools
